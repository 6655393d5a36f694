// Data objects read without their dictionary rows: the table blocks of the
// full scan's block maps grouped by data object number (and by table of the
// table directory in a cluster block), each group's rows counted and its
// columns guessed from the values they store (docs/format/guessing.md).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "engine/column_guess.h"

namespace kestrel {

struct GuessedColumn {
  std::int32_t typeNo = oracle_type::kRaw;
  std::int32_t charsetId = 0;    // VARCHAR2, NVARCHAR2 and CLOB only
  std::int32_t charsetForm = 0;  // 1, or 2 for NVARCHAR2 (the national set)
  std::int32_t length = 1;       // longest value in bytes
  std::int32_t scale = 0;        // fractional-second digits of the timestamps and DAY TO SECOND
  std::int32_t precision = 0;    // intervals: leading digits
  double confidence = 0;       // share of non-null values that decode cleanly as typeNo
  std::int64_t values = 0;     // non-null values seen
};

struct GuessedGroup {
  std::int32_t dataObjectNo = 0;
  std::int32_t tableIndex = 0;  // its table in the blocks' table directory (cluster member)
  std::int64_t blocks = 0;
  std::int64_t rows = 0;        // live rows: head pieces not deleted
  // The blocks are the leaves of an index-organized table (data kind 2).
  bool indexOrganized = false;
  // Index-organized: the data object of its overflow segment, which the leaf
  // rows' overflow addresses lead to (0: none).
  std::int32_t overflowDataObjectNo = 0;
  std::vector<GuessedColumn> columns;
  // Given when the group joins the dictionary: OBJ_<n>, or OBJ_<n>_<t> for
  // a cluster's member table t, and the object number it is known by.
  std::string name;
  std::int32_t objectNo = 0;
  // Not 0 when a TAB$ row still places this table (its OBJ$ row lost) and
  // COL$ still defines its columns: the table is read with those, not the guess.
  std::int32_t columnsOfObject = 0;
};

struct GuessSettings {
  // Datafiles from this position in the set on are searched (1: the user
  // datafiles beside a SYSTEM datafile; 0: every file).
  std::size_t firstFile = 0;
  // Data object numbers the dictionary already names; their blocks are no group.
  std::set<std::int32_t> named;
  // Character text: this CHARSETID when not 0; else AL32UTF8 when the values
  // are UTF-8 with multi-byte sequences, else the single-byte set.
  std::int32_t textCharsetId = 0;
  std::int32_t utf8CharsetId = 873;        // AL32UTF8
  std::int32_t singleByteCharsetId = 178;  // WE8MSWIN1252
  std::int32_t nationalCharsetId = 2000;   // AL16UTF16, NVARCHAR2's text
  // Whole rows sampled per group for the guess; every row is counted.
  std::int64_t sampleRows = 20000;
};

// The groups of table blocks in files (their block maps filled by a full
// scan), ordered by data object number and table. Every block is read once;
// a damaged block gives what its bounds-checked directories allow and the
// search goes on. Never reads outside a block image.
std::vector<GuessedGroup> FindGuessedGroups(const DatafileSet& files,
                                            const GuessSettings& settings);

}  // namespace kestrel

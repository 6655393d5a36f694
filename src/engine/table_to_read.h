// A table as the engine reads it: where its segment is, which rows of the
// segment are its own, and its column definitions. Nothing of any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// One segment of a partitioned table: a partition's, or a subpartition's
// of a composite table.
struct TableSegment {
  std::string name;  // PARTITION, or PARTITION.SUBPARTITION
  std::int32_t objectNo = 0;
  std::int32_t dataObjectNo = 0;
  std::int32_t headerFile = 0;  // absolute file number of its segment header
  std::int32_t headerBlock = 0;
  bool deferred = false;  // no segment yet: contributes no blocks, loses none
  // Set by ListTableBlocks: where its blocks start in the table's block list.
  std::size_t firstBlock = 0;
};

struct TableToRead {
  std::string name;  // OWNER.TABLE, for reports and the log
  std::int32_t objectNo = 0;
  std::int32_t dataObjectNo = 0;  // the cluster's for a clustered table, the index's for an IOT
  std::int32_t tableIndex = 0;    // within its cluster; 0 otherwise
  std::int32_t headerFile = 0;    // its segment header (the cluster's, the IOT index's)
  std::int32_t headerBlock = 0;
  bool indexOrganized = false;
  // An index-organized table's overflow segment (TAB$ row with BOBJ# = the
  // table and PROPERTY 0x200): the data object of its rows' tails; 0: none.
  std::int32_t overflowDataObjectNo = 0;
  std::vector<Trdsyscolumns> columns;  // in stored order
  // A partitioned table's segments in partition order (for a composite
  // table each partition's subpartitions in subpartition order); empty for
  // a table of one segment. Each block is read with its own segment's data
  // object number.
  std::vector<TableSegment> segments;
  bool partitioned = false;

  // The data object number the block at position index of the block list
  // must carry.
  std::int32_t dataObjectAt(std::size_t index) const;
};

// OWNER.NAME of an object as OBJ$ and USER$ know it (NAME alone without an
// owner); nullopt when OBJ$ has no such object.
std::optional<std::string> QualifiedObjectName(const Dictionary& dictionary, std::int32_t objNo);

// The table objNo as TAB$ (and, for an index-organized table, IND$) place
// it; nullopt when TAB$ has no entry for it.
std::optional<TableToRead> FindTableToRead(const Dictionary& dictionary, std::int32_t objNo);

// One partition of the partitioned table objNo, by its name (a composite
// partition with all its subpartitions), or one subpartition by its own
// name; nullopt when the table has no such partition.
std::optional<TableToRead> FindPartitionToRead(const Dictionary& dictionary, std::int32_t objNo,
                                               const std::string& partition);

// The segment names of table objNo in partition order: PARTITION, or
// PARTITION.SUBPARTITION for a composite table; empty when not partitioned.
std::vector<std::string> PartitionNames(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel

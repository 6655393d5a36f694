// A table as the engine reads it: where its segment is, which rows of the
// segment are its own, and its column definitions. Nothing of any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// A LOB column of the table and where its out-of-row data lives: the LOB
// segment (its chunks or SecureFile blocks carry lobDataObjectNo) and the LOB
// index that maps a BasicFile value's LOB id to its chunks.
struct TableLob {
  std::int32_t intColNo = 0;
  std::int32_t tableFragmentNo = 0;  // a LOB fragment's: its table partition; 0 otherwise
  std::int32_t lobDataObjectNo = 0;
  std::int32_t headerFile = 0;  // absolute file number of the LOB segment's header
  std::int32_t headerBlock = 0;
  std::int32_t chunkBlocks = 1;
  bool secureFile = false;        // LOB$ PROPERTY 0x800
  bool littleEndianText = false;  // LOB$ PROPERTY 0x200: UTF-16 CLOB data low byte first
  std::int32_t indexDataObjectNo = 0;
  std::int32_t indexHeaderFile = 0;  // the LOB index's segment header (IND$)
  std::int32_t indexHeaderBlock = 0;
  // (relative file number, absolute file number) of the files of the LOB's
  // tablespace: chunk addresses carry the relative number.
  std::vector<std::pair<std::int32_t, std::int32_t>> relativeFiles;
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
  // The columns are the dictionary's own (not guessed, not given by the
  // user): no row of the table has more stored columns than these.
  bool columnsAsStored = true;
  // A partitioned table's segments in partition order (for a composite
  // table each partition's subpartitions in subpartition order); empty for
  // a table of one segment. Each block is read with its own segment's data
  // object number.
  std::vector<TableSegment> segments;
  // When some partitions alone are read: the table's other segments, whose
  // claims (data object, segment header) the chosen ones' are checked against.
  std::vector<TableSegment> otherSegments;
  bool partitioned = false;
  // Its LOB columns that have a LOB segment (LOB$); empty when none.
  std::vector<TableLob> lobs;

  // The data object number the block at position index of the block list
  // must carry.
  std::int32_t dataObjectAt(std::size_t index) const;
};

// The absolute number of the file (TS#, relative FILE#) names, through
// FILE$; without a FILE$ row for it, the relative number itself (file 1 for
// the bigfile relative number 1024 in the SYSTEM tablespace).
std::int32_t AbsoluteFileNo(const Dictionary& dictionary, std::int32_t tsNo,
                            std::int32_t relFileNo);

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

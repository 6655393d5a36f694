#include "engine/table_to_read.h"

#include <algorithm>

#include "dictionary/dictionary_queries.h"
#include "dictionary/partition_order.h"
#include "engine/guessed_dictionary.h"
#include "engine/lob_dictionary.h"

namespace kestrel {
namespace {

// IND$ type bit of the index that holds an index-organized table's rows.
constexpr std::int32_t kIotIndexTypeBit = 4;
// TAB$ PROPERTY bit of an index-organized table's overflow segment.

TableSegment SegmentOf(const Dictionary& dictionary, const TrdPartition& row,
                       const std::string& name) {
  TableSegment segment;
  segment.name = name;
  segment.objectNo = row.objNo;
  segment.dataObjectNo = row.dataObjNo;
  segment.deferred = (row.flags != kMissingNumber && (row.flags & kDeferredSegmentFlag) != 0) ||
                     row.headerBlock <= 0;
  if (!segment.deferred) {
    segment.headerFile = AbsoluteFileNo(dictionary, row.tsNo, row.relFileNo);
    segment.headerBlock = row.headerBlock;
  }
  return segment;
}

// Every segment of the table, in partition order; a composite partition's
// subpartitions are named PARTITION.SUBPARTITION.
std::vector<TableSegment> SegmentsOf(const Dictionary& dictionary, std::int32_t objNo) {
  std::vector<TableSegment> segments;
  for (const OrderedPartition& partition : PartitionsInOrder(dictionary, objNo)) {
    const std::string name = PartitionName(dictionary, partition.row->objNo);
    if (!partition.composite) {
      segments.push_back(SegmentOf(dictionary, *partition.row, name));
      continue;
    }
    for (const TrdPartition* sub : SubpartitionsInOrder(dictionary, partition.row->objNo)) {
      segments.push_back(
          SegmentOf(dictionary, *sub, name + "." + PartitionName(dictionary, sub->objNo)));
    }
  }
  return segments;
}

}  // namespace

// FILE# in the partition tables and LOB$ is relative to the tablespace: FILE$
// maps (TS#, RELFILE#) to the absolute number, as Oracle's segment views join
// them.
std::int32_t AbsoluteFileNo(const Dictionary& dictionary, std::int32_t tsNo,
                            std::int32_t relFileNo) {
  for (const Trdfile& file : dictionary.sysFiles) {
    if (file.tsNo == tsNo && file.relFileNo == relFileNo) return file.fileNo;
  }
  // A bigfile SYSTEM tablespace's file is file 1, as a smallfile one's first
  // file is: the dictionary's own segments are found there before FILE$ is.
  if (tsNo == kSystemTablespaceNo && relFileNo == kBigfileRelativeFileNo) return kSystemFileNo;
  return relFileNo;
}

std::optional<std::string> QualifiedObjectName(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo != objNo) continue;
    for (const Trduser& user : dictionary.sysUsers) {
      if (user.userNo == object.ownerNo) return user.name + "." + object.name;
    }
    return object.name;
  }
  return std::nullopt;
}

std::optional<TableToRead> FindTableToRead(const Dictionary& dictionary, std::int32_t objNo) {
  for (const TrdTAB& table : dictionary.sysTables) {
    if (table.objNo != objNo) continue;
    TableToRead read;
    read.name = QualifiedObjectName(dictionary, objNo).value_or("object " + std::to_string(objNo));
    read.objectNo = objNo;
    read.dataObjectNo = table.dataObjNo;
    read.tableIndex = table.clusterTableNo == kMissingNumber ? 0 : table.clusterTableNo;
    read.headerFile = AbsoluteFileNo(dictionary, table.tsNo, table.headerFile);
    read.headerBlock = table.headerBlock;
    read.partitioned = IsPartitionedTable(table);
    if (read.partitioned) {
      // No segment of its own: the rows live in the partitions' segments.
      read.segments = SegmentsOf(dictionary, objNo);
      read.headerFile = 0;
      read.headerBlock = 0;
    }
    read.indexOrganized = !read.partitioned && table.dataObjNo == kMissingNumber;
    if (read.indexOrganized) {
      // No segment of its own: the rows live in the primary-key index.
      for (const Trdindex& index : dictionary.sysIndexes) {
        if (index.baseObjNo != objNo || (index.typeNo & kIotIndexTypeBit) == 0) continue;
        read.dataObjectNo = index.dataObjNo;
        read.headerFile = AbsoluteFileNo(dictionary, index.tsNo, index.headerFile);
        read.headerBlock = index.headerBlock;
        break;
      }
      for (const TrdTAB& overflow : dictionary.sysTables) {
        if (overflow.baseObjNo == objNo && IsIotOverflow(overflow)) {
          read.overflowDataObjectNo = overflow.dataObjNo;
        }
      }
    }
    read.columns = LoadColumnDefinitions(dictionary, objNo);
    read.columnsAsStored = read.name.rfind(std::string(kGuessedOwner) + ".", 0) != 0;
    read.lobs = TableLobsOf(dictionary, objNo);
    return read;
  }
  return std::nullopt;
}

std::optional<TableToRead> FindPartitionToRead(const Dictionary& dictionary, std::int32_t objNo,
                                               const std::string& partition) {
  std::optional<TableToRead> table = FindTableToRead(dictionary, objNo);
  if (!table || !table->partitioned) return std::nullopt;
  std::vector<TableSegment> chosen;
  for (const TableSegment& segment : table->segments) {
    const std::size_t dot = segment.name.find('.');
    const std::string sub = dot == std::string::npos ? "" : segment.name.substr(dot + 1);
    if (segment.name == partition || segment.name.substr(0, dot) == partition ||
        (!sub.empty() && sub == partition)) {
      chosen.push_back(segment);
    } else {
      table->otherSegments.push_back(segment);
    }
  }
  if (chosen.empty()) return std::nullopt;
  table->name += ":" + partition;
  // Only the LOB fragments of the chosen partitions.
  std::erase_if(table->lobs, [&chosen](const TableLob& lob) {
    return lob.tableFragmentNo != 0 &&
           std::none_of(chosen.begin(), chosen.end(), [&lob](const TableSegment& segment) {
             return segment.objectNo == lob.tableFragmentNo;
           });
  });
  table->segments = std::move(chosen);
  return table;
}

std::vector<std::string> PartitionNames(const Dictionary& dictionary, std::int32_t objNo) {
  std::vector<std::string> names;
  for (const TableSegment& segment : SegmentsOf(dictionary, objNo)) {
    names.push_back(segment.name);
  }
  return names;
}

std::int32_t TableToRead::dataObjectAt(std::size_t index) const {
  if (segments.empty()) return dataObjectNo;
  // The last segment starting at or before index that has blocks (a
  // deferred segment starts where the next one does and holds none).
  auto after = std::upper_bound(
      segments.begin(), segments.end(), index,
      [](std::size_t position, const TableSegment& segment) { return position < segment.firstBlock; });
  while (after != segments.begin()) {
    --after;
    if (!after->deferred) return after->dataObjectNo;
  }
  return dataObjectNo;
}

}  // namespace kestrel

// The partitions of a partitioned table in the order its rows are read:
// TABPART$ and TABCOMPART$ rows of the table by PART#, a composite
// partition's TABSUBPART$ rows by SUBPART#. Hidden fragments are no part of
// the table, as Oracle's own partition views leave them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// TAB$ PROPERTY bit of a partitioned table.
inline constexpr std::int32_t kPartitionedTableProperty = 0x20;
// TABPART$/TABSUBPART$ FLAGS bits.
inline constexpr std::int32_t kDeferredSegmentFlag = 0x10000;  // no segment yet
inline constexpr std::int32_t kHiddenFragmentFlag = 0x800000;

bool IsPartitionedTable(const TrdTAB& table);

struct OrderedPartition {
  const TrdPartition* row = nullptr;
  bool composite = false;  // a TABCOMPART$ row: its segments are its subpartitions'
};

// The table's partitions by PART#.
std::vector<OrderedPartition> PartitionsInOrder(const Dictionary& dictionary,
                                                std::int32_t tableObjNo);

// The subpartitions of the composite partition compositeObjNo by SUBPART#.
std::vector<const TrdPartition*> SubpartitionsInOrder(const Dictionary& dictionary,
                                                      std::int32_t compositeObjNo);

// OBJ$ SUBNAME of a partition or subpartition; "object N" when OBJ$ lacks it.
std::string PartitionName(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel

/*
 * Collects a table's visible partitions from TABPART$ and TABCOMPART$ and a composite partition's
 * visible subpartitions from TABSUBPART$, each ordered by partNo. The results point into the
 * Dictionary's vectors, so they stay valid only while those vectors are not changed or refilled.
 */
#include "dictionary/partition_order.h"

#include <algorithm>

namespace kestrel {
namespace {

bool IsHidden(const TrdPartition& row) {
  // kMissingNumber (-10) has bit 0x800000 set, so a missing FLAGS is ruled out first and counts as
  // not hidden.
  return row.flags != kMissingNumber && (row.flags & kHiddenFragmentFlag) != 0;
}

// The rows of rows whose parent is parentObjNo and that are not hidden.
std::vector<const TrdPartition*> VisibleChildrenOf(const std::vector<TrdPartition>& rows,
                                                   std::int32_t parentObjNo) {
  std::vector<const TrdPartition*> children;
  for (const TrdPartition& row : rows) {
    if (row.parentObjNo == parentObjNo && !IsHidden(row)) children.push_back(&row);
  }
  return children;
}

}  // namespace

bool IsPartitionedTable(const TrdTAB& table) {
  // -10 also has bit 0x20 set, so a missing PROPERTY is tested first and never reads as
  // partitioned.
  return table.property != kMissingNumber && (table.property & kPartitionedTableProperty) != 0;
}

std::vector<OrderedPartition> PartitionsInOrder(const Dictionary& dictionary,
                                                std::int32_t tableObjNo) {
  std::vector<OrderedPartition> partitions;
  for (const TrdPartition* row : VisibleChildrenOf(dictionary.tabParts, tableObjNo)) {
    partitions.push_back({row, false});
  }
  for (const TrdPartition* row : VisibleChildrenOf(dictionary.tabComParts, tableObjNo)) {
    partitions.push_back({row, true});
  }
  // stable_sort keeps equal PART# in insertion order: plain partitions before composite ones, each
  // in dictionary order. Example: TABPART$ PART# 20 and TABCOMPART$ PART# 10 give the composite
  // one first.
  std::stable_sort(partitions.begin(), partitions.end(),
                   [](const OrderedPartition& a, const OrderedPartition& b) {
                     return a.row->partNo < b.row->partNo;
                   });
  return partitions;
}

std::vector<const TrdPartition*> SubpartitionsInOrder(const Dictionary& dictionary,
                                                      std::int32_t compositeObjNo) {
  std::vector<const TrdPartition*> subpartitions =
      VisibleChildrenOf(dictionary.tabSubParts, compositeObjNo);
  std::stable_sort(subpartitions.begin(), subpartitions.end(),
                   [](const TrdPartition* a, const TrdPartition* b) { return a->partNo < b->partNo; });
  return subpartitions;
}

std::string PartitionName(const Dictionary& dictionary, std::int32_t objNo) {
  for (const Trdsysobjects& object : dictionary.sysObjects) {
    if (object.objNo == objNo) return object.subname;
  }
  return "object " + std::to_string(objNo);
}

}  // namespace kestrel

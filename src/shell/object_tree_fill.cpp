// Fills the object tree from the loaded dictionary: users after a load, a
// user's four categories and a category's objects on their first click. The
// dictionary's queries give the users and objects already in name order.
#include "shell/object_tree_fill.h"

#include <unordered_set>

#include "dictionary/dictionary_queries.h"
#include "dictionary/partition_order.h"

namespace kestrel {
namespace {

inline constexpr int kUserImage = 0;
inline constexpr int kObjectImage = 5;

struct Category {
  const char* text;
  std::int32_t type;
  int image;
};
constexpr Category kCategories[] = {
    {"TABLE", kCategoryTable, 1},
    {"PROCEDURE", kCategoryProcedure, 2},
    {"FUNCTION", kCategoryFunction, 3},
    {"TRIGGER", kCategoryTrigger, 4},
};

// A partitioned table's partitions under its node in partition order, and a
// composite partition's subpartitions under the partition's.
void AddPartitions(const Dictionary& dictionary, ObjectTree& tree, NodeId table) {
  for (const OrderedPartition& partition : PartitionsInOrder(dictionary, tree.Node(table).data)) {
    const NodeId node = tree.AddChild(table, PartitionName(dictionary, partition.row->objNo),
                                      partition.row->objNo, kObjectImage);
    if (!partition.composite) continue;
    for (const TrdPartition* sub : SubpartitionsInOrder(dictionary, partition.row->objNo)) {
      tree.AddChild(node, PartitionName(dictionary, sub->objNo), sub->objNo, kObjectImage);
    }
  }
}

}  // namespace

void AddUsersToTree(const Dictionary& dictionary, ObjectTree& tree) {
  // Always the root, emptied first: a second load replaces the users.
  const NodeId root = tree.Root();
  tree.ClearChildren(root);
  for (const Trduser* user : UsersInNameOrder(dictionary)) {
    tree.AddChild(root, user->name, user->userNo, kUserImage);
  }
  tree.Expand(root, true);
}

void TreeView1Click(const Dictionary& dictionary, ObjectTree& tree, NodeId node, bool showDropped) {
  if (!tree.Valid(node) || !tree.Node(node).children.empty()) return;
  const int level = tree.Level(node);
  if (level == 1) {
    for (const Category& category : kCategories) {
      tree.AddChild(node, category.text, category.type, category.image);
    }
    tree.Expand(node);
  } else if (level == 2) {
    const std::int32_t owner = tree.Node(tree.Node(node).parent).data;
    const std::int32_t kind = tree.Node(node).data;
    std::unordered_set<std::int32_t> partitioned;
    if (kind == kCategoryTable) {
      for (const TrdTAB& table : dictionary.sysTables) {
        if (IsPartitionedTable(table)) partitioned.insert(table.objNo);
      }
    }
    // An index-organized table's overflow segment is read with its table.
    const std::vector<const Trdsysobjects*> objects =
        kind == kCategoryTable ? TablesOfUser(dictionary, owner, showDropped)
                               : ObjectsOfUser(dictionary, owner, kind, showDropped);
    for (const Trdsysobjects* object : objects) {
      const NodeId added = tree.AddChild(node, object->name, object->objNo, kObjectImage);
      if (partitioned.count(object->objNo) != 0) AddPartitions(dictionary, tree, added);
    }
    tree.Expand(node);
  }
}

}  // namespace kestrel

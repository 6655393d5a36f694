// The window's object tree: root "USERS", users, the four categories and the
// objects under them, with each node's icon number and expanded flag. Node
// kind and data are typed; the Qt tree view shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/dictionary_queries.h"

namespace kestrel {

using NodeId = int;

struct TreeNode {
  std::string text;
  std::int32_t data = 0;  // userNo, object type (2, 7, 8, 12) or objNo by level
  int image = -1;
  NodeId parent = -1;
  std::vector<NodeId> children;
  bool expanded = false;
};

// Object types of the category nodes.
inline constexpr std::int32_t kCategoryTable = kObjectTypeTable;
inline constexpr std::int32_t kCategoryProcedure = kObjectTypeProcedure;
inline constexpr std::int32_t kCategoryFunction = kObjectTypeFunction;
inline constexpr std::int32_t kCategoryTrigger = kObjectTypeTrigger;

class ObjectTree {
 public:
  ObjectTree() { Reset(); }

  // Deletes every node and adds a new root "USERS"; clears the selection.
  void Reset();

  NodeId Root() const { return 0; }
  const TreeNode& Node(NodeId id) const { return nodes_.at(static_cast<std::size_t>(id)); }
  bool Valid(NodeId id) const { return id >= 0 && id < static_cast<NodeId>(nodes_.size()); }
  // 0 for the root, 1 for users, 2 for categories, 3 for objects.
  int Level(NodeId id) const;

  NodeId AddChild(NodeId parent, std::string text, std::int32_t data, int image);

  // Deletes every node below id. Node ids after the deleted ones change (the
  // tree stays one compact array); a selection inside the deleted part is cleared.
  void ClearChildren(NodeId id);

  // Expands id, or id and every node below it.
  void Expand(NodeId id, bool recursive = false);

  // Orders id's children by text in the dictionary's name order
  // (NameOrderLess; equal texts keep their insertion order); with recursive,
  // all levels below id too. Node ids do not change.
  void SortChildren(NodeId id, bool recursive = false);

  std::optional<NodeId> selected;

  // Bumped by every change, so a view knows when to rebuild.
  int revision() const { return revision_; }

 private:
  TreeNode& mutableNode(NodeId id) { return nodes_.at(static_cast<std::size_t>(id)); }

  std::vector<TreeNode> nodes_;
  int revision_ = 0;
};

}  // namespace kestrel

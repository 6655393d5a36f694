/*
 * Keeps the tree as a flat vector indexed by NodeId, parents by index and children by id; Reset
 * leaves only the USERS root, and every change bumps revision_.
 */
#include "dictionary/object_tree.h"

namespace kestrel {

void ObjectTree::Reset() {
  nodes_.clear();
  nodes_.push_back(TreeNode{"USERS", 0, -1, -1, {}});
  selected.reset();
  ++revision_;
}

int ObjectTree::Level(NodeId id) const {
  int level = 0;
  // Counts parent links up to the root, whose parent is -1: the root is level 0, a user 1.
  while (Valid(id) && Node(id).parent >= 0) {
    id = Node(id).parent;
    ++level;
  }
  return level;
}

NodeId ObjectTree::AddChild(NodeId parent, std::string text, std::int32_t data, int image) {
  const auto id = static_cast<NodeId>(nodes_.size());
  nodes_.push_back(TreeNode{std::move(text), data, image, parent, {}});
  nodes_.at(static_cast<std::size_t>(parent)).children.push_back(id);
  ++revision_;
  return id;
}

}  // namespace kestrel

/*
 * Keeps the tree as one flat vector indexed by NodeId, with the root at 0. Each node holds its
 * parent index and its child list. New nodes go at the end, so a parent always comes before its
 * children. Every change increments revision_.
 */
#include "shell/object_tree.h"

#include <algorithm>

#include "dictionary/dictionary_queries.h"

namespace kestrel {

void ObjectTree::Reset() {
  nodes_.clear();
  nodes_.push_back(TreeNode{"USERS", 0, -1, -1, {}, false});
  selected.reset();
  ++revision_;
}

int ObjectTree::Level(NodeId id) const {
  int level = 0;
  // The walk follows parents up to the root; an invalid id gives level 0.
  while (Valid(id) && Node(id).parent >= 0) {
    id = Node(id).parent;
    ++level;
  }
  return level;
}

NodeId ObjectTree::AddChild(NodeId parent, std::string text, std::int32_t data, int image) {
  // The id is the array's end, which keeps every parent before its children, as ClearChildren
  // needs.
  const auto id = static_cast<NodeId>(nodes_.size());
  nodes_.push_back(TreeNode{std::move(text), data, image, parent, {}, false});
  mutableNode(parent).children.push_back(id);
  ++revision_;
  return id;
}

void ObjectTree::ClearChildren(NodeId id) {
  if (!Valid(id) || Node(id).children.empty()) return;
  // Mark the subtree below id; parents always come before their children in
  // the array, so one forward pass finds every descendant.
  std::vector<bool> removed(nodes_.size(), false);
  // The root at 0 has no parent, so the loop starts at 1. For example, with id 1 holding children
  // 3 and 4, and 4 holding 6, nodes 3, 4 and 6 are marked. Node 1 itself stays.
  for (std::size_t k = 1; k < nodes_.size(); ++k) {
    const NodeId parent = nodes_[k].parent;
    removed[k] = parent == id || (parent >= 0 && removed[static_cast<std::size_t>(parent)]);
  }
  // Maps old indices to compacted ones, with -1 for removed nodes; in the example above, old index
  // 5 becomes 3.
  std::vector<NodeId> newId(nodes_.size(), -1);
  std::vector<TreeNode> kept;
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    if (removed[k]) continue;
    newId[k] = static_cast<NodeId>(kept.size());
    kept.push_back(std::move(nodes_[k]));
  }
  for (TreeNode& node : kept) {
    if (node.parent >= 0) node.parent = newId[static_cast<std::size_t>(node.parent)];
    std::vector<NodeId> children;
    for (NodeId child : node.children) {
      if (newId[static_cast<std::size_t>(child)] >= 0) {
        children.push_back(newId[static_cast<std::size_t>(child)]);
      }
    }
    node.children = std::move(children);
  }
  nodes_ = std::move(kept);
  // A surviving selection follows its node to its new index.
  if (selected && *selected >= 0 && static_cast<std::size_t>(*selected) < newId.size()) {
    const NodeId mapped = newId[static_cast<std::size_t>(*selected)];
    if (mapped >= 0) {
      selected = mapped;
    } else {
      selected.reset();
    }
  } else {
    selected.reset();
  }
  ++revision_;
}

void ObjectTree::Expand(NodeId id, bool recursive) {
  if (!Valid(id)) return;
  mutableNode(id).expanded = true;
  if (recursive) {
    for (NodeId child : Node(id).children) Expand(child, true);
  }
  ++revision_;
}

void ObjectTree::SortChildren(NodeId id, bool recursive) {
  if (!Valid(id)) return;
  std::vector<NodeId>& children = mutableNode(id).children;
  // A stable sort, so texts that compare equal keep their insertion order.
  std::stable_sort(children.begin(), children.end(), [this](NodeId a, NodeId b) {
    return NameOrderLess(Node(a).text, Node(b).text);
  });
  if (recursive) {
    for (NodeId child : Node(id).children) SortChildren(child, true);
  }
  ++revision_;
}

}  // namespace kestrel

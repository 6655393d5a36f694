// The object tree (users, categories, objects) as a Qt item model, rebuilt in
// one function from the core's ObjectTree. Each item carries its node id.
#pragma once

#include <QStandardItemModel>
#include <optional>

#include "shell/object_tree.h"

namespace kestrel::app {

class ObjectTreeModel : public QStandardItemModel {
  Q_OBJECT

 public:
  explicit ObjectTreeModel(QObject* parent = nullptr) : QStandardItemModel(parent) {}

  // Replaces every item with the nodes of tree, in the tree's child order.
  void rebuild(const ObjectTree& tree);

  // The index of a node, invalid when the node is not in the model.
  QModelIndex indexOfNode(NodeId node) const;
  static std::optional<NodeId> nodeOfIndex(const QModelIndex& index);

  // A user or category not yet filled has children to show: the view draws
  // its arrow, and opening it (by key or mouse) lets the window fill it.
  bool hasChildren(const QModelIndex& parent = {}) const override;

 private:
  std::vector<QStandardItem*> itemsByNode_;
};

}  // namespace kestrel::app

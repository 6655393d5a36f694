// Rebuilding the tree's items; the six images are standard style icons.
#include "app/object_tree_model.h"

#include <QApplication>
#include <QStyle>
#include <functional>

#include "app/qt_text.h"

namespace kestrel::app {
namespace {

constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kFillableRole = Qt::UserRole + 2;

// Images: 0 user, 1 table group, 2 procedure group, 3 function group,
// 4 trigger group, 5 object.
QIcon IconForImage(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case 0:
      return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 1:
    case 2:
    case 3:
    case 4:
      return style->standardIcon(QStyle::SP_DirIcon);
    case 5:
      return style->standardIcon(QStyle::SP_FileIcon);
    default:
      return style->standardIcon(QStyle::SP_DriveHDIcon);
  }
}

}  // namespace

void ObjectTreeModel::rebuild(const ObjectTree& tree) {
  clear();
  itemsByNode_.clear();
  const std::function<void(QStandardItem*, NodeId)> add = [&](QStandardItem* parent, NodeId id) {
    const TreeNode& node = tree.Node(id);
    auto* item = new QStandardItem(IconForImage(node.image), ToQString(node.text));
    item->setEditable(false);
    item->setData(id, kNodeRole);
    const int level = tree.Level(id);
    // A user always has its four categories to show; a category that was
    // filled (and so opened) and stayed empty has nothing.
    const bool fillable = node.children.empty() && (level == 1 || (level == 2 && !node.expanded));
    item->setData(fillable, kFillableRole);
    if (itemsByNode_.size() <= static_cast<std::size_t>(id)) itemsByNode_.resize(id + 1);
    itemsByNode_[static_cast<std::size_t>(id)] = item;
    parent->appendRow(item);
    for (NodeId child : node.children) add(item, child);
  };
  add(invisibleRootItem(), tree.Root());
}

bool ObjectTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.isValid() && parent.data(kFillableRole).toBool()) return true;
  return QStandardItemModel::hasChildren(parent);
}

QModelIndex ObjectTreeModel::indexOfNode(NodeId node) const {
  if (node < 0 || static_cast<std::size_t>(node) >= itemsByNode_.size()) return {};
  QStandardItem* item = itemsByNode_[static_cast<std::size_t>(node)];
  return item ? item->index() : QModelIndex();
}

std::optional<NodeId> ObjectTreeModel::nodeOfIndex(const QModelIndex& index) {
  const QVariant id = index.data(kNodeRole);
  if (!id.isValid()) return std::nullopt;
  return id.toInt();
}

}  // namespace kestrel::app

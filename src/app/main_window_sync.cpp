// Between the MainFormModel and the widgets: syncFromModel pushes the model
// into the window; check boxes, edit boxes and the tree selection write back.
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "app/main_window.h"
#include "app/object_tree_model.h"
#include "app/qt_text.h"
#include "app/string_grid_model.h"

namespace kestrel::app {

// Keeps MainFormModel and the window's widgets in step. checkBoxFields and editFields pair each
// widget with a pointer to its model field, so one list serves both directions: syncFromModel
// writes every field into its widget, and connectInputs writes user changes back. syncTree
// rebuilds the tree view only when the tree's revision changes. showRunningState is the lighter
// update used while a command runs. The pair lists are built anew on each call, from the widget
// pointers as they are at that moment.
std::vector<std::pair<QCheckBox*, bool MainFormModel::*>> TForm1::checkBoxFields() const {
  return {
      {chkseghead, &MainFormModel::chkseghead}, {CheckBox2, &MainFormModel::CheckBox2},
      {CheckBox3, &MainFormModel::CheckBox3},   {CheckBox4, &MainFormModel::CheckBox4},
      {CheckBox5, &MainFormModel::CheckBox5},   {CheckBox6, &MainFormModel::CheckBox6},
      {CheckBox8, &MainFormModel::CheckBox8},   {CheckBox9, &MainFormModel::CheckBox9},
      {CheckBox12, &MainFormModel::CheckBox12}, {logdetail, &MainFormModel::logdetail},
      {chksalvage, &MainFormModel::chksalvage}, {chkdeleted, &MainFormModel::chkdeleted},
      {chknosystem, &MainFormModel::chknosystem},
  };
}

std::vector<std::pair<QLineEdit*, std::string MainFormModel::*>> TForm1::editFields() const {
  return {
      {Edit1, &MainFormModel::Edit1},   {Edit2, &MainFormModel::Edit2},
      {Edit3, &MainFormModel::Edit3},   {Edit4, &MainFormModel::Edit4},
      {Edit16, &MainFormModel::Edit16}, {edit5, &MainFormModel::edit5},
      {Edit9, &MainFormModel::Edit9},   {Edit10, &MainFormModel::Edit10},
      {Edit11, &MainFormModel::Edit11}, {Edit12, &MainFormModel::Edit12},
      {Edit13, &MainFormModel::Edit13}, {Edit14, &MainFormModel::Edit14},
  };
}

// syncing_ stays true for the whole push, so the toggled handlers from connectInputs do not write
// the shown values back into the model; TreeView1Expanded also returns while it is set.
void TForm1::syncFromModel() {
  syncing_ = true;
  for (const auto& [box, field] : checkBoxFields()) box->setChecked(form_.*field);
  for (const auto& [edit, field] : editFields()) {
    const QString text = ToQString(form_.*field);
    // Text is set only when it differs, so a box the user is typing in keeps its cursor. setText
    // does not emit textEdited, so nothing is written back.
    if (edit->text() != text) edit->setText(text);
  }
  // The list is refilled from scratch, which drops its selection; ListBox1RemoveSelected picks a
  // current row again after calling this.
  ListBox1->clear();
  for (const std::string& path : form_.ListBox1) ListBox1->addItem(ToQString(path));
  const std::pair<QLabel*, const std::string*> labels[] = {{Label2, &form_.Label2},
                                                           {Label8, &form_.Label8},
                                                           {Label9, &form_.Label9},
                                                           {Label12, &form_.Label12},
                                                           {Label14, &form_.Label14}};
  for (const auto& [label, text] : labels) label->setText(ToQString(*text));
  Label9->setToolTip(Label9->text());
  Gauge->setValue(form_.Gauge);
  // Sizing measures what the view shows, so it must follow refresh. sizeGridColumns returns early
  // when the grid's shape is unchanged.
  gridModel_->refresh();
  sizeGridColumns();
  syncTree();

  // While a long command runs, no other command may start.
  const bool idle = !form_.busy;
  const std::pair<QWidget*, bool> enabled[] = {{BitBtn1, form_.BitBtn1Enabled},
                                               {Button1, form_.Button1Enabled},
                                               {Button2, form_.Button2Enabled},
                                               {Button3, form_.Button3Enabled},
                                               {Button4, form_.Button4Enabled},
                                               {Button5, form_.Button5Enabled},
                                               {Button10, form_.Button10Enabled},
                                               {Button11, form_.Button11Enabled},
                                               {BitBtn2, true},
                                               {TreeView1, true}};
  // A button is enabled only if its model flag allows it and no command is busy; for example,
  // Button1Enabled true while busy still gives a disabled button. BitBtn2 and TreeView1 are
  // disabled only while busy.
  for (const auto& [widget, on] : enabled) widget->setEnabled(on && idle);
  N1->setEnabled(idle);
  // Cancel works only during a busy command that was marked cancellable_.
  ButtonCancel->setEnabled(form_.busy && cancellable_);
  CheckBox2->setEnabled(form_.CheckBox2Enabled);

  const std::pair<QWidget*, bool> visible[] = {
      {GroupBox1, form_.GroupBox1Visible}, {Button2, form_.Button2Visible},
      {Edit3, form_.Edit3Visible},         {Edit4, form_.Edit4Visible},
      {Edit16, form_.Edit16Visible},       {CheckBox12, form_.CheckBox12Visible}};
  for (const auto& [widget, on] : visible) widget->setVisible(on);
  syncing_ = false;
}

void TForm1::syncTree() {
  const ObjectTree& tree = form_.TreeView1;
  // Rebuilding the model loses the view's expanded state, so that state is collected first and
  // restored afterwards.
  if (tree.revision() != shownTreeRevision_) {
    // Nodes the user opened in the view stay open, as long as the same node
    // (id and text) is still there; the tree's own expanded nodes open too.
    std::vector<std::pair<NodeId, QString>> openInView;
    // The walk is depth-first and descends only through expanded items, recording each item's node
    // id and its shown text.
    const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
      for (int row = 0; row < treeModel_->rowCount(parent); ++row) {
        const QModelIndex index = treeModel_->index(row, 0, parent);
        if (!TreeView1->isExpanded(index)) continue;
        if (auto node = ObjectTreeModel::nodeOfIndex(index)) {
          openInView.emplace_back(*node, index.data().toString());
        }
        collect(index);
      }
    };
    collect({});
    treeModel_->rebuild(tree);
    for (const auto& [node, text] : openInView) {
      // The same id with a different text counts as another node and is left closed.
      if (tree.Valid(node) && ToQString(tree.Node(node).text) == text) {
        TreeView1->expand(treeModel_->indexOfNode(node));
      }
    }
    // The recursion stops at a node that is not flagged, so a flagged child under a closed parent
    // stays closed.
    const std::function<void(NodeId)> expandFlagged = [&](NodeId id) {
      const TreeNode& node = tree.Node(id);
      // A node without children yet stays closed, so opening it can fill it.
      if (!node.expanded || node.children.empty()) return;
      TreeView1->expand(treeModel_->indexOfNode(id));
      for (NodeId child : node.children) expandFlagged(child);
    };
    TreeView1->expand(treeModel_->indexOfNode(tree.Root()));
    expandFlagged(tree.Root());
    shownTreeRevision_ = tree.revision();
  }
  // The selection is applied on every call, rebuild or not; with no selected node the index is
  // invalid and the current item is cleared.
  const QModelIndex selected =
      tree.selected ? treeModel_->indexOfNode(*tree.selected) : QModelIndex();
  if (TreeView1->currentIndex() != selected) {
    TreeView1->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
  }
}

void TForm1::showRunningState() {
  Label8->setText(ToQString(form_.Label8));
  Label9->setText(ToQString(form_.Label9));
  Label9->setToolTip(Label9->text());
  // A whole-run export goes from the selected table to its last sibling: the
  // view follows it by the caption (the model keeps the run's start selected).
  const ObjectTree& tree = form_.TreeView1;
  // This only runs when the model shows the tree's current revision, so indexOfNode matches what
  // is on screen. The guard syncing_ marks the move as the program's own, not the user's.
  if (tree.selected && tree.Valid(*tree.selected) && tree.revision() == shownTreeRevision_ &&
      tree.Level(*tree.selected) == 3) {
    const NodeId parent = tree.Node(*tree.selected).parent;
    for (NodeId sibling : tree.Node(parent).children) {
      if (tree.Node(sibling).text != form_.Label8) continue;
      const QModelIndex index = treeModel_->indexOfNode(sibling);
      if (TreeView1->currentIndex() != index) {
        syncing_ = true;
        TreeView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        TreeView1->scrollTo(index);
        syncing_ = false;
      }
      break;
    }
  }
  // The grid as far as it is filled, when its size changed.
  const StringGrid& grid = form_.StringGrid1;
  // The model is compared against one row fewer than the grid, the empty last row: a grid with 101
  // rows matches a model with 100. With 0 rows, max keeps the target at 0.
  if (gridModel_->rowCount() != std::max(grid.RowCount() - 1, 0) ||
      gridModel_->columnCount() != grid.ColCount()) {
    gridModel_->refresh();
    sizeGridColumns();
  }
  Edit2->setText(ToQString(form_.Edit2));
}

void TForm1::connectInputs() {
  for (const auto& [box, field] : checkBoxFields()) {
    // The member pointer is copied into the lambda. Toggles caused by syncFromModel are ignored
    // while syncing_ is set.
    connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) {
      if (!syncing_) form_.*field = on;
    });
  }
  for (const auto& [edit, field] : editFields()) {
    // textEdited fires only on the user's typing, so this handler needs no syncing_ check.
    connect(edit, &QLineEdit::textEdited, this,
            [this, field = field](const QString& text) { form_.*field = ToStdString(text); });
  }
  // setModel replaces a view's selection model, so the tree's model must already be set when this
  // runs.
  connect(TreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TForm1::TreeView1Change);
  Edit2->installEventFilter(this);
  Button3->installEventFilter(this);
  // A tree's mouse events arrive at its viewport, not at the view, so the filter goes there.
  TreeView1->viewport()->installEventFilter(this);
}

}  // namespace kestrel::app

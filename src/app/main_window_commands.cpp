// TForm1's handlers: each calls the core's command on the window's model and
// then shows the model again.
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

#include "app/main_window.h"
#include "app/object_tree_model.h"
#include "app/qt_interaction.h"
#include "shell/data_export.h"
#include "shell/gauge_interaction.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/object_tree_fill.h"
#include "shell/stored_code.h"
#include "shell/table_script_command.h"
#include "shell/table_view.h"
#include "shell/whole_run_export.h"

namespace kestrel::app {

void TForm1::connectCommands() {
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    if (form_.busy && cancellable_) ws_.cancelRequested = true;
  });
  connect(N1, &QAction::triggered, this, &TForm1::N1Click);
  connect(TreeView1, &QTreeView::customContextMenuRequested, this, &TForm1::TreeView1ContextMenu);
  connect(TreeView1, &QTreeView::clicked, this, &TForm1::TreeView1Click);
}

void TForm1::runLongCommand(const std::function<void()>& command, bool cancellable) {
  if (form_.busy) return;
  ws_.cancelRequested = false;
  cancellable_ = cancellable;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The controls are disabled while the command runs; the focus waits on the
  // grid (which stays enabled) instead of jumping to the next control, and
  // goes back where it was afterwards, so the keyboard keeps its place.
  QPointer<QWidget> focused = QApplication::focusWidget();
  if (focused && focused->window() == this && focused != static_cast<QWidget*>(StringGrid1)) {
    StringGrid1->setFocus(Qt::OtherFocusReason);
  }
  form_.busy = true;
  syncFromModel();
  command();
  form_.busy = false;
  cancellable_ = false;
  ws_.cancelRequested = false;
  QApplication::restoreOverrideCursor();
  syncFromModel();
  if (focused && focused->isEnabled() && focused->isVisible() &&
      QApplication::focusWidget() != focused) {
    focused->setFocus(Qt::OtherFocusReason);
  }
  if (closeAfterCommand_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::BitBtn1Click() {
  kestrel::BitBtn1Click(ws_, form_, *ui_);
  syncFromModel();
}

void TForm1::Button10Click() {
  kestrel::Button10Click(ws_, form_, *ui_);
  syncFromModel();
}

void TForm1::Button1Click() {
  runLongCommand([this] { LoadDictionary(ws_, form_, *ui_); }, false);
  // "1 open …" stays available after a load, so a wrong set can be started
  // over without restarting the program.
  form_.BitBtn1Enabled = true;
  syncFromModel();
}

void TForm1::BitBtn2Click() {
  ui_->showMessageBox(ws_.text(Msg::kPrompt), AboutText(ws_.messages));
}

void TForm1::TreeView1Change() {
  if (syncing_ || form_.busy) return;
  const QModelIndexList rows = TreeView1->selectionModel()->selectedRows();
  form_.TreeView1.selected =
      rows.isEmpty() ? std::nullopt : ObjectTreeModel::nodeOfIndex(rows.front());
  if (!form_.TreeView1.selected) return;
  const NodeId node = *form_.TreeView1.selected;
  // Reading a table's first page pumps events; the tree and Button4 stay
  // disabled until the page is full.
  runLongCommand([this, node] {
    GaugeInteraction ui(*ui_, form_);
    kestrel::TreeView1Change(ws_, form_, ui, node);
  });
}

void TForm1::TreeView1Click(const QModelIndex& index) {
  if (form_.busy) return;
  const auto node = ObjectTreeModel::nodeOfIndex(index);
  if (!node) return;
  kestrel::TreeView1Click(ws_.dictionary, form_.TreeView1, *node, form_.CheckBox12);
  syncFromModel();
}

void TForm1::openTreeNode(NodeId node) {
  const QModelIndex index = treeModel_->indexOfNode(node);
  TreeView1->scrollTo(index);
  TreeView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  TreeView1Click(index);
}

void TForm1::Button4Click() {
  runLongCommand([this] {
    GaugeInteraction ui(*ui_, form_);
    kestrel::Button4Click(ws_, form_, ui);
  });
}

void TForm1::Button3Enter() { kestrel::Button3Enter(ws_); }

void TForm1::Button5Click() {
  kestrel::Button5Click(ws_, form_, *ui_);
  syncFromModel();
}

void TForm1::N1Click() {
  // The source table is read like any table: the gauge moves and the other
  // commands wait until the file is written.
  runLongCommand([this] {
    GaugeInteraction ui(*ui_, form_);
    kestrel::N1Click(ws_, form_, ui);
  });
}

// The data export re-reads the table into the dump file; the gauge moves and
// the other commands wait until it is written.
void TForm1::Button3Click() {
  runLongCommand([this] {
    GaugeInteraction ui(*ui_, form_);
    ExportTableData(ws_, form_, ui);
  });
}

// The whole-run export reads table after table into dump files or the
// database; the gauge moves and the other commands wait until the run ends.
void TForm1::Button11Click() {
  runLongCommand([this] {
    GaugeInteraction ui(*ui_, form_);
    kestrel::Button11Click(ws_, form_, ui);
  });
}

void TForm1::TreeView1MouseDown(bool rightButton) {
  kestrel::TreeView1MouseDown(form_, rightButton);
}

void TForm1::TreeView1ContextMenu(const QPoint& position) {
  if (form_.popupExists && form_.popupAutoOpen) {
    popfunc->popup(TreeView1->viewport()->mapToGlobal(position));
  }
}

void TForm1::Edit2Enter() { kestrel::Edit2Enter(ws_); }

void TForm1::Edit2KeyPress(const QString& typed) {
  // The box is read-only: keys only feed the access code, byte by byte.
  for (char key : typed.toUtf8()) {
    if (kestrel::Edit2KeyPress(ws_, form_, key)) syncFromModel();
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Button3 && event->type() == QEvent::FocusIn) {
    // Only the user's moves count: focus handed back by the window itself
    // after a command is no entering of the button.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
        reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
      Button3Enter();
    }
  } else if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      TreeView1Activate();
      return true;
    }
  } else if (watched == Edit2) {
    if (event->type() == QEvent::FocusIn) {
      // Coming back from another window or a popup is not entering the box.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit2Enter();
    } else if (event->type() == QEvent::KeyPress) {
      Edit2KeyPress(static_cast<QKeyEvent*>(event)->text());
    }
  } else if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
    const bool right = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    TreeView1MouseDown(right);
    // A right click leaves the selection alone: the popup acts on the selected node.
    if (right) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace kestrel::app

// TForm1, the main window: the numbered commands, the object tree, the data
// grid, the gauge and the hidden professional panel. It shows a MainFormModel
// and feeds user input back into it; the commands themselves live in the core.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "shell/main_form_model.h"
#include "shell/object_tree.h"
#include "shell/workspace.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeView;

namespace kestrel::app {

class ObjectTreeModel;
class QtInteraction;
class StringGridModel;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // ws.messages must already hold the chosen language.
  explicit TForm1(Workspace& ws, QWidget* parent = nullptr);
  ~TForm1() override;

  MainFormModel& model() { return form_; }
  // Pushes every value, enabled state and visibility of the model into the widgets.
  void syncFromModel();
  // Selects node in the tree view and clicks it, as the mouse does: the
  // selection change first, then the click.
  void openTreeNode(NodeId node);

  // Visible controls.
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* BitBtn1;
  QListWidget* ListBox1;
  QPushButton* Button10;
  QPushButton* Button1;
  QTreeView* TreeView1;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label5;
  QLineEdit* Edit2;
  QLabel* Label4;
  QTableView* StringGrid1;
  QProgressBar* Gauge;
  // Stops the command running after its current block (exports and table reads).
  QPushButton* ButtonCancel;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button3;
  QPushButton* Button11;
  QPushButton* BitBtn2;
  QLabel* Label9;
  QLabel* Label14;
  QLabel* Label2;
  QLabel* Label12;
  // Never shown (Edit4 only after the reveal).
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit16;
  QPushButton* Button2;
  // Shown with the professional panel.
  QCheckBox* CheckBox12;
  QCheckBox* chknosystem;  // open the user datafiles without the SYSTEM datafile
  QMenu* popfunc;
  QAction* N1;
  // The professional panel.
  QGroupBox* GroupBox1;
  QCheckBox* chkseghead;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox2;
  QLineEdit* edit5;
  QCheckBox* CheckBox3;
  QLineEdit* Edit10;
  QLineEdit* Edit9;
  QLineEdit* Edit12;
  QLineEdit* Edit13;
  QCheckBox* CheckBox6;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox9;
  QLineEdit* Edit14;
  QCheckBox* CheckBox8;
  QLineEdit* Edit11;
  QCheckBox* logdetail;
  QCheckBox* chksalvage;
  QCheckBox* chkdeleted;

 public slots:
  void BitBtn1Click();
  void Button10Click();
  void Button1Click();
  void BitBtn2Click();
  void Button4Click();
  void Button5Click();
  void Button3Click();
  void Button11Click();
  void Button3Enter();
  void N1Click();
  void TreeView1Change();
  void TreeView1Click(const QModelIndex& index);
  void TreeView1MouseDown(bool rightButton);
  void TreeView1ContextMenu(const QPoint& position);
  void Edit2Enter();
  void Edit2KeyPress(const QString& typed);
  // A user or category node opened by its arrow, the keyboard or a click
  // fills as a click on it does.
  void TreeView1Expanded(const QModelIndex& index);
  // Enter on a node: a user or category opens, a table is read (again).
  void TreeView1Activate();
  // Removes the selected user datafiles from ListBox1 (Delete key, context menu).
  void ListBox1RemoveSelected();
  // Copies the selected grid cells (or the whole page) as tab-separated lines.
  void copyGridCells(bool wholePage);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createProfessionalPanel();
  void layoutControls();
  void applyCaptions();
  void connectCommands();
  void connectInputs();
  void syncTree();
  // Runs a long command with busy set, so the other commands stay disabled
  // while it pumps events through the gauge.
  // cancellable: the Cancel button may stop it ("2 tables" must run whole).
  void runLongCommand(const std::function<void()>& command, bool cancellable = true);
  // At each progress step of a long command: the table being read, the status
  // line, the table's node in the tree and the grid as they are now.
  void showRunningState();
  // The desktop side of the window: its place on the screen, the grid's
  // column widths, copying, the list's and the tree's keys and menus.
  void setUpDesktop();
  void sizeGridColumns();

  // Model fields shown by widgets, in one place for both directions.
  std::vector<std::pair<QCheckBox*, bool MainFormModel::*>> checkBoxFields() const;
  std::vector<std::pair<QLineEdit*, std::string MainFormModel::*>> editFields() const;

  Workspace& ws_;
  MainFormModel form_;
  std::unique_ptr<QtInteraction> ui_;
  StringGridModel* gridModel_ = nullptr;
  ObjectTreeModel* treeModel_ = nullptr;
  int shownTreeRevision_ = -1;
  bool syncing_ = false;  // widgets are being set from the model: no write-back
  QWidget* central_ = nullptr;
  QString gridShape_;               // what the grid showed when its columns were last sized
  bool cancellable_ = false;        // the command running may be cancelled
  bool closeAfterCommand_ = false;  // the user closed the window while a command ran
};

}  // namespace kestrel::app

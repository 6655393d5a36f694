// TForm1's controls, their layout and captions, and closing the window.
#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/object_tree_model.h"
#include "app/qt_interaction.h"
#include "app/qt_text.h"
#include "app/string_grid_model.h"
#include "app/widget_factory.h"
#include "app/window_placement.h"
#include "shell/main_form_actions.h"
#include "shell/stored_code.h"

namespace kestrel::app {

TForm1::TForm1(Workspace& ws, QWidget* parent) : QMainWindow(parent), ws_(ws) {
  setObjectName(QStringLiteral("TForm1"));
  createControls();
  createProfessionalPanel();
  layoutControls();
  ui_ = std::make_unique<QtInteraction>(this, Gauge);
  ui_->setExportFolder(&ws_.exportDir);
  ui_->setProgressHook([this] { showRunningState(); });
  CreateMainForm(ws_, form_, *ui_);
  applyCaptions();
  connectCommands();
  connectInputs();
  setUpDesktop();
  syncFromModel();
}

TForm1::~TForm1() {
  // The grid view outlives form_ (children go with the QMainWindow base); it
  // must not read the grid once form_ is gone.
  StringGrid1->setModel(nullptr);
}

void TForm1::createControls() {
  // On a screen smaller than the controls' least size the page scrolls, so
  // no button is ever out of reach.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("pageScroller"));
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  central_ = new QWidget(scroller);
  scroller->setWidget(central_);
  setCentralWidget(scroller);
  QWidget* c = central_;

  Label1 = MakeControl<QLabel>(c, "Label1");
  Edit1 = MakeControl<QLineEdit>(c, "Edit1");
  Edit1->setReadOnly(true);
  BitBtn1 = MakeControl<QPushButton>(c, "BitBtn1");
  ListBox1 = MakeControl<QListWidget>(c, "ListBox1");
  ListBox1->setMaximumHeight(72);
  Button10 = MakeControl<QPushButton>(c, "Button10");
  chknosystem = MakeControl<QCheckBox>(c, "chknosystem");
  Button1 = MakeControl<QPushButton>(c, "Button1");

  TreeView1 = MakeControl<QTreeView>(c, "TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  treeModel_ = new ObjectTreeModel(this);
  TreeView1->setModel(treeModel_);

  Label6 = MakeControl<QLabel>(c, "Label6");
  Label7 = MakeControl<QLabel>(c, "Label7");
  Label8 = MakeControl<QLabel>(c, "Label8");
  Label5 = MakeControl<QLabel>(c, "Label5");
  Edit2 = MakeControl<QLineEdit>(c, "Edit2");
  Edit2->setReadOnly(true);
  Edit2->setMaximumWidth(110);
  Label4 = MakeControl<QLabel>(c, "Label4");

  StringGrid1 = MakeControl<QTableView>(c, "StringGrid1");
  gridModel_ = new StringGridModel(form_.StringGrid1, this);
  gridModel_->setFixedColumns(1);
  StringGrid1->setModel(gridModel_);
  StringGrid1->verticalHeader()->hide();  // column 0 holds the row numbers
  // One text line a row, as a string grid draws it: a page of 5000+ rows
  // stays compact and no row height depends on its contents.
  StringGrid1->setWordWrap(false);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);

  Gauge = MakeControl<QProgressBar>(c, "Gauge");
  Gauge->setRange(0, 100);
  ButtonCancel = MakeControl<QPushButton>(c, "ButtonCancel");
  // Qt's own word, in the language of its translations.
  ButtonCancel->setText(QCoreApplication::translate("QPlatformTheme", "Cancel"));
  ButtonCancel->setEnabled(false);
  Button4 = MakeControl<QPushButton>(c, "Button4");
  Button5 = MakeControl<QPushButton>(c, "Button5");
  Button3 = MakeControl<QPushButton>(c, "Button3");
  Button11 = MakeControl<QPushButton>(c, "Button11");
  BitBtn2 = MakeControl<QPushButton>(c, "BitBtn2");
  Label9 = MakeControl<QLabel>(c, "Label9");
  Label14 = MakeControl<QLabel>(c, "Label14");
  Label2 = MakeControl<QLabel>(c, "Label2");
  Label12 = MakeControl<QLabel>(c, "Label12");
  for (QLabel* red : {Label2, Label12, Label8, Label9}) PaintTextRed(red);
  // The status line may be longer than the window (a guessed table's column
  // list): it is cut at the window's edge, whole in its tooltip, instead of
  // widening the window past the screen.
  Label9->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // Value holders the commands read and write; never shown (Edit4 after the reveal).
  Edit3 = MakeControl<QLineEdit>(c, "Edit3");
  Edit4 = MakeControl<QLineEdit>(c, "Edit4");
  Edit4->setMaximumWidth(110);
  Edit16 = MakeControl<QLineEdit>(c, "Edit16");
  Button2 = MakeControl<QPushButton>(c, "Button2");
  for (QWidget* hidden : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit16),
                          static_cast<QWidget*>(Button2)}) {
    hidden->hide();
  }

  CheckBox12 = MakeControl<QCheckBox>(c, "CheckBox12");
  CheckBox12->setText(QStringLiteral("show drop table"));
  popfunc = MakeControl<QMenu>(this, "popfunc");
  N1 = popfunc->addAction(QString::fromUtf8(kStoredCodeCaption));
  N1->setObjectName(QStringLiteral("N1"));
}

void TForm1::layoutControls() {
  auto* files = new QGridLayout;
  files->addWidget(Label1, 0, 0);
  files->addWidget(Edit1, 0, 1);
  files->addWidget(BitBtn1, 0, 2);
  files->addWidget(ListBox1, 1, 1);
  files->addWidget(Button10, 1, 2, Qt::AlignTop);
  files->addWidget(chknosystem, 2, 1);
  files->setColumnStretch(1, 1);

  auto* selection = new QHBoxLayout;
  selection->addWidget(Button1);
  selection->addSpacing(16);
  selection->addWidget(Label6);
  selection->addWidget(Label7);
  selection->addWidget(Edit4);
  selection->addWidget(Label8);
  selection->addStretch(1);
  selection->addWidget(CheckBox12);
  selection->addSpacing(16);
  selection->addWidget(Label5);
  selection->addWidget(Edit2);
  selection->addWidget(Label4);

  auto* splitter = new QSplitter(Qt::Horizontal, central_);
  splitter->addWidget(TreeView1);
  splitter->addWidget(StringGrid1);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({280, 880});
  // On a small screen the page scrolls rather than squeeze the tree and grid away.
  splitter->setMinimumHeight(8 * (TreeView1->fontMetrics().height() + 6));

  auto* commands = new QHBoxLayout;
  for (QPushButton* button : {Button4, Button5, Button3, Button11}) commands->addWidget(button);
  commands->addStretch(1);
  commands->addWidget(BitBtn2);

  auto* status = new QHBoxLayout;
  status->addWidget(Label9, 1);
  status->addWidget(Label14);

  auto* contact = new QHBoxLayout;
  contact->addWidget(Label2, 1);
  contact->addWidget(Label12);

  auto* page = new QVBoxLayout(central_);
  page->addLayout(files);
  page->addLayout(selection);
  page->addWidget(splitter, 1);
  page->addWidget(GroupBox1);
  auto* progress = new QHBoxLayout;
  progress->addWidget(Gauge, 1);
  progress->addWidget(ButtonCancel);
  page->addLayout(progress);
  page->addLayout(commands);
  page->addLayout(status);
  page->addLayout(contact);
}

void TForm1::applyCaptions() {
  for (const auto& [name, caption] : MainWindowCaptions(ws_.messages)) {
    const QString text = ToQString(caption);
    if (name == "TForm1") {
      setWindowTitle(text);
    } else if (auto* label = findChild<QLabel*>(ToQString(name))) {
      label->setText(text);
    } else if (auto* button = findChild<QPushButton*>(ToQString(name))) {
      button->setText(text);
    }
  }
  for (const auto& [name, caption] : AddedControlCaptions(ws_.messages)) {
    if (auto* box = findChild<QCheckBox*>(ToQString(name))) box->setText(ToQString(caption));
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window manager's frame is known a moment after the window is mapped.
  QTimer::singleShot(200, this, [this] { KeepInsideScreen(this); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A command still running uses the open datafiles; it ends first. The
  // user may stop it (after its current block) and the window closes then.
  if (form_.busy) {
    event->ignore();
    if (closeAfterCommand_) return;
    const std::string question =
        cancellable_ ? "A command is still running. Stop it and close the window?"
                     : "\"2 tables\" is still running. Close the window when it ends?";
    if (ui_->askYesNo(ws_.text(Msg::kPrompt), question)) {
      closeAfterCommand_ = true;
      if (cancellable_) ws_.cancelRequested = true;
    }
    return;
  }
  RememberPlacement(this, QStringLiteral("MainWindow"));
  CloseMainForm(ws_);
  event->accept();
  // The chooser is still alive, hidden; closing this window ends the program.
  QCoreApplication::quit();
}

}  // namespace kestrel::app

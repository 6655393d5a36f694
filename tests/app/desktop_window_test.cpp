// The main window as a desktop user drives it: a table is always read with its
// own columns, the tree works from the keyboard, user datafiles can be taken
// off the list and a set started over, and the file dialogs carry the
// command's words and start where the last file of their kind was chosen.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "app/main_window.h"
#include "app_fixture.h"
#include "modal_answerer.h"

namespace kestrel::app {
namespace {

class DesktopWindowTest : public SampleDatabaseTest {
 protected:
  static QStringList headers(const TForm1& form) {
    QStringList names;
    const QAbstractItemModel* grid = form.StringGrid1->model();
    for (int col = 1; col < grid->columnCount(); ++col) {
      names << grid->headerData(col, Qt::Horizontal).toString();
    }
    return names;
  }
  static QString folder(const std::string& path) {
    return QDir(QString::fromStdString(path)).absolutePath();
  }
  static QString currentText(const TForm1& form) {
    return form.TreeView1->currentIndex().data().toString();
  }
  static void key(TForm1& form, Qt::Key k) {
    QTest::keyClick(form.TreeView1, k);
    QApplication::processEvents();  // a node opened by key fills on the next turn
    QApplication::processEvents();
  }

  // A bench database whose one table BENCH.T spans several runs of blocks,
  // loaded by "2 tables".
  static void loadBench(TForm1& form, const test_util::TempDir& bench) {
    const std::string command =
        std::string(ORAGEN_PATH) + " bench '" + bench.dir() + "' --size-mib 2 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.model().Edit1 = bench.file("system01.dbf");
    form.model().ListBox1 = {bench.file("bench01.dbf")};
    form.syncFromModel();
    form.Button1->click();
    ASSERT_TRUE(form.Button2->isEnabled());
  }

  ModalAnswerer modals_{true};
};

TEST_F(DesktopWindowTest, FocusOnExportDataNeverLendsItsColumnsToTheNextTable) {
  TForm1 form(ws_);
  LoadSample(form);
  openPath(form, {"SCOTT", "TABLE", "EMP"});
  ASSERT_EQ(headers(form).value(0), "EMPNO");
  // Tab onto "6 export data" (its focus sets viewState 100), then choose another table.
  form.Button3->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(ws_.viewState, kViewExportRunning);
  openPath(form, {"SCOTT", "TABLE", "DEPT"});
  EXPECT_EQ(headers(form), (QStringList{"DEPTNO", "DNAME", "LOC"}));
  EXPECT_EQ(form.StringGrid1->model()->index(0, 2).data().toString(), "ACCOUNTING");
  // And again after a second "2 tables", whose last read was a dictionary table.
  form.Button3->setFocus(Qt::MouseFocusReason);
  form.Button1->click();
  openPath(form, {"SCOTT", "TABLE", "BONUS"});
  EXPECT_EQ(headers(form).value(0), "ENAME");
  EXPECT_EQ(modals_.messages, "");
}

TEST_F(DesktopWindowTest, TheTreeWorksFromTheKeyboardAndKeepsTheFocus) {
  TForm1 form(ws_);
  LoadSample(form);
  form.TreeView1->setFocus(Qt::TabFocusReason);
  form.TreeView1->setCurrentIndex(form.TreeView1->model()->index(0, 0));
  key(form, Qt::Key_Down);
  EXPECT_EQ(currentText(form), "HR");
  key(form, Qt::Key_Down);
  ASSERT_EQ(currentText(form), "SCOTT");
  EXPECT_EQ(QApplication::focusWidget(), form.TreeView1);
  // Right opens the user as a click does: its four categories appear.
  key(form, Qt::Key_Right);
  EXPECT_EQ(currentText(form), "SCOTT");
  const QModelIndex scott = form.TreeView1->currentIndex();
  ASSERT_EQ(form.TreeView1->model()->rowCount(scott), 4);
  EXPECT_TRUE(form.TreeView1->isExpanded(scott));
  key(form, Qt::Key_Down);
  ASSERT_EQ(currentText(form), "TABLE");
  // Enter opens the category; the arrow then walks onto its first table, which is read.
  key(form, Qt::Key_Return);
  ASSERT_EQ(form.TreeView1->model()->rowCount(form.TreeView1->currentIndex()), 4);
  key(form, Qt::Key_Down);
  EXPECT_EQ(currentText(form), "BONUS");
  EXPECT_EQ(form.Label8->text(), "BONUS");
  EXPECT_EQ(QApplication::focusWidget(), form.TreeView1);
  key(form, Qt::Key_Down);
  EXPECT_EQ(form.Label8->text(), "DEPT");
  EXPECT_EQ(form.Edit2->text(), "4");
  // Enter on a table reads it again, the focus staying in the tree.
  key(form, Qt::Key_Enter);
  EXPECT_EQ(form.Edit2->text(), "4");
  EXPECT_EQ(QApplication::focusWidget(), form.TreeView1);
  EXPECT_EQ(currentText(form), "DEPT");
  EXPECT_EQ(modals_.messages, "");
}

TEST_F(DesktopWindowTest, UserDatafilesLeaveTheListAndASetStartsOver) {
  TForm1 form(ws_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.model().Edit1 = sample_->file("system01.dbf");
  form.model().ListBox1 = {sample_->file("users01.dbf"), "/no/such/file.dbf",
                           sample_->file("users02.dbf")};
  form.syncFromModel();
  form.ListBox1->setCurrentRow(1);
  form.ListBox1->setFocus();
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_EQ(form.model().ListBox1,
            (std::vector<std::string>{sample_->file("users01.dbf"), sample_->file("users02.dbf")}));
  EXPECT_EQ(form.ListBox1->count(), 2);
  EXPECT_TRUE(form.ListBox1->findChild<QAction*>("ListBox1Remove") != nullptr);
  form.Button1->click();
  ASSERT_TRUE(form.Button2->isEnabled()) << modals_.messages.toStdString();

  // After the load "1 open …" starts a fresh set.
  ASSERT_TRUE(form.BitBtn1->isEnabled());
  modals_.paths = {sample_->file("system01.dbf")};
  form.BitBtn1->click();
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_TRUE(form.Button10->isEnabled());
  EXPECT_FALSE(form.Button3->isEnabled());
  EXPECT_EQ(form.TreeView1->model()->rowCount(form.TreeView1->model()->index(0, 0)), 0);
  form.model().ListBox1 = {sample_->file("users01.dbf"), sample_->file("users02.dbf")};
  form.syncFromModel();
  form.Button1->click();
  EXPECT_EQ(childTexts(form, form.model().TreeView1.Root()),
            (std::vector<std::string>{"HR", "SCOTT", "SYS", "SYSTEM"}));
  EXPECT_EQ(modals_.messages, "");
}

TEST_F(DesktopWindowTest, FileDialogsAreTitledInTheProgramsWordsAndStartWhereTheirKindWasLast) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir scripts, dumps;
  QDir().mkpath(QString::fromStdString(scripts.file("sub")));
  openPath(form, {"SCOTT", "TABLE", "EMP"});
  modals_.paths = {scripts.file("sub/emp.txt"), scripts.file("sub/dept.txt")};
  form.Button5->click();
  form.Button5->click();
  ASSERT_EQ(modals_.fileDialogs.size(), 2);
  EXPECT_TRUE(modals_.fileDialogs[0].startsWith("5 export table script|"));
  EXPECT_TRUE(modals_.fileDialogs[0].endsWith("|*.txt;;*"));
  // The second starts in the folder of the first.
  EXPECT_EQ(modals_.fileDialogs[1],
            "5 export table script|" + folder(scripts.file("sub")) + "|*.txt;;*");

  // "SAVE DIR" preselects exportDir.
  ws_.exportDir = dumps.dir();
  modals_.paths = {dumps.dir()};
  form.Button3->click();
  ASSERT_EQ(modals_.fileDialogs.size(), 3);
  EXPECT_EQ(modals_.fileDialogs[2].section('|', 0, 1), "SAVE DIR|" + folder(dumps.dir()));

  // The stored-code dialog has the popup item's words, suggests NAME.txt and
  // starts in the text files' folder.
  openPath(form, {"HR", "PROCEDURE", "SECURE_DML"});
  modals_.paths = {scripts.file("sub/secure_dml.txt")};
  form.N1Click();
  ASSERT_EQ(modals_.fileDialogs.size(), 4);
  EXPECT_EQ(modals_.fileDialogs[3],
            QString::fromUtf8("导出过程或函数|") + folder(scripts.file("sub")) + "|*.txt;;*");

  // The open dialog starts in the datafiles' folder once one was chosen there.
  modals_.paths = {sample_->file("system01.dbf")};
  form.BitBtn1->click();
  modals_.paths = {};
  form.Button10->click();
  ASSERT_EQ(modals_.fileDialogs.size(), 6);
  EXPECT_EQ(modals_.fileDialogs[5].section('|', 1, 1), folder(sample_->dir()));
}

TEST_F(DesktopWindowTest, GridColumnsFitTheirContentsAndCellsCopyAsTabSeparatedText) {
  TForm1 form(ws_);
  LoadSample(form);
  openPath(form, {"SCOTT", "TABLE", "DEPT"});
  QHeaderView* header = form.StringGrid1->horizontalHeader();
  const QFontMetrics metrics = form.StringGrid1->fontMetrics();
  EXPECT_GE(header->sectionSize(2), metrics.horizontalAdvance("ACCOUNTING"));
  EXPECT_LE(header->sectionSize(2), metrics.averageCharWidth() * 40 + 1);

  const QAbstractItemModel* grid = form.StringGrid1->model();
  form.StringGrid1->setFocus();
  form.StringGrid1->selectionModel()->select(QItemSelection(grid->index(0, 1), grid->index(1, 2)),
                                             QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(form.StringGrid1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "10\tACCOUNTING\n20\tRESEARCH\n");
  form.copyGridCells(true);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  EXPECT_EQ(lines.value(0), "\tDEPTNO\tDNAME\tLOC");
  EXPECT_EQ(lines.size(), 4 + 2);  // header, 4 rows, the empty end
}

// Cancel stops a read after its current block (a dump's read after its
// current run of blocks): the unfinished dump file is removed, the user is
// told, and the window is idle again. The bench table has several runs.
TEST_F(DesktopWindowTest, CancelStopsAnExportAndRemovesItsUnfinishedDumpFile) {
  test_util::TempDir bench, out;
  TForm1 form(ws_);
  loadBench(form, bench);
  EXPECT_FALSE(form.ButtonCancel->isEnabled());
  openPath(form, {"BENCH", "TABLE", "T"});
  ASSERT_EQ(form.Label8->text(), "T");

  bool asked = false;
  bool cancelled = false;
  modals_.onMessageBox = [&](QMessageBox* box) {
    if (box->text().contains("DMP")) asked = true;
  };
  QObject::connect(form.Gauge, &QProgressBar::valueChanged, [&] {
    if (asked && !cancelled && form.ButtonCancel->isEnabled()) {
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      cancelled = true;
      form.ButtonCancel->click();
    }
  });
  modals_.paths = {out.dir()};
  form.Button3->click();
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out.file("T.dmp"))));
  EXPECT_TRUE(modals_.messages.contains("cancelled")) << modals_.messages.toStdString();
  EXPECT_FALSE(form.ButtonCancel->isEnabled());
  EXPECT_TRUE(form.Button3->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(ws_.cancelRequested);

  // The next export runs whole.
  modals_.messages.clear();
  modals_.paths = {out.dir()};
  form.Button3->click();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out.file("T.dmp"))));
  EXPECT_FALSE(modals_.messages.contains("cancelled"));

  // A page being filled stops too, keeping the rows read so far.
  cancelled = false;
  asked = true;
  form.TreeView1->setFocus();
  QTest::keyClick(form.TreeView1, Qt::Key_Enter);  // reads T again
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(form.Label9->text().startsWith("cancelled: "));
  EXPECT_FALSE(form.Button4->isEnabled());
}

// Import all, cancelled during its first table, stops before the next one and
// tells how far it got.
TEST_F(DesktopWindowTest, CancelStopsImportAllBetweenTables) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  openPath(form, {"SCOTT", "TABLE", "BONUS"});
  bool asked = false;
  bool cancelled = false;
  modals_.onMessageBox = [&](QMessageBox* box) {
    if (box->text().contains("DMP")) asked = true;
  };
  form.model().Gauge = 0;  // the first table's last block moves it to 100
  QObject::connect(form.Gauge, &QProgressBar::valueChanged, [&] {
    if (asked && !cancelled && form.ButtonCancel->isEnabled() && form.Gauge->value() == 100) {
      cancelled = true;
      form.ButtonCancel->click();
    }
  });
  modals_.paths = {out.dir()};
  form.Button11->click();
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(modals_.messages.contains("The export was cancelled at DEPT: 1 of 4 tables"))
      << modals_.messages.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out.file("BONUS.dmp"))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out.file("DEPT.dmp"))));
}

// Closing the window while an export runs asks; Yes cancels the export and the
// window closes when it has stopped.
TEST_F(DesktopWindowTest, ClosingTheWindowDuringAnExportAsksAndCancelsIt) {
  test_util::TempDir bench, out;
  TForm1 form(ws_);
  loadBench(form, bench);
  openPath(form, {"BENCH", "TABLE", "T"});
  bool asked = false;
  bool closed = false;
  modals_.onMessageBox = [&](QMessageBox* box) {
    if (box->text().contains("DMP")) asked = true;
  };
  QObject::connect(form.Gauge, &QProgressBar::valueChanged, [&] {
    if (asked && !closed) {
      closed = true;
      form.close();
      EXPECT_TRUE(form.isVisible());  // still running
    }
  });
  modals_.paths = {out.dir()};
  form.Button3->click();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(modals_.messages.contains("Stop it and close the window?"));
  EXPECT_TRUE(modals_.messages.contains("cancelled"));
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
}

// Esc on the export's YES/NO question (dump file or database) ends the command:
// neither the folder browser nor the connection dialog comes up.
TEST_F(DesktopWindowTest, EscOnTheDumpOrDatabaseQuestionCancelsTheExport) {
  TForm1 form(ws_);
  LoadSample(form);
  openPath(form, {"SCOTT", "TABLE", "EMP"});
  bool otherShown = false;
  modals_.other = [&](QWidget* window) {
    otherShown = true;
    window->close();
  };
  QString question;
  OnNextModal([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) question = box->text();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  form.Button3->click();
  EXPECT_TRUE(question.contains("DMP"));
  EXPECT_FALSE(otherShown);
  EXPECT_TRUE(modals_.fileDialogs.isEmpty());
  EXPECT_EQ(modals_.messages, "");
  EXPECT_TRUE(form.Button3->isEnabled());
}

}  // namespace
}  // namespace kestrel::app

// The main window over the sample database: "2 tables" fills the tree, a
// click on a table shows its rows, Button4 pages a large table while the
// commands stay locked, and the recycle bin shows only with "show drop table".

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "app/main_window.h"
#include "app_fixture.h"

namespace kestrel::app {
namespace {

constexpr int kLargeTableRows = 12000;

class TableViewWindowTest : public SampleDatabaseTest {
 protected:
  // "2 tables" on the sample; no message box may come up.
  void load(TForm1& form) {
    LoadSample(form);
    EXPECT_EQ(messages_, "");
  }

  // The row under parent whose text is text, invalid when none.
  static QModelIndex child(const TForm1& form, const QModelIndex& parent, const QString& text) {
    const QAbstractItemModel* tree = form.TreeView1->model();
    for (int row = 0; row < tree->rowCount(parent); ++row) {
      if (tree->index(row, 0, parent).data() == text) return tree->index(row, 0, parent);
    }
    return {};
  }
  static QStringList children(const TForm1& form, const QModelIndex& parent) {
    QStringList texts;
    const QAbstractItemModel* tree = form.TreeView1->model();
    for (int row = 0; row < tree->rowCount(parent); ++row) {
      texts << tree->index(row, 0, parent).data().toString();
    }
    return texts;
  }
  // The item at path below the root "USERS", found anew (a click may rebuild the items).
  static QModelIndex find(const TForm1& form, const QStringList& path) {
    QModelIndex node = form.TreeView1->model()->index(0, 0);
    for (const QString& text : path) {
      if (!node.isValid()) break;
      node = child(form, node, text);
    }
    return node;
  }
  // Clicks the nodes on path with the mouse, one level after the other, as a
  // user opens them.
  static QModelIndex clickPath(TForm1& form, const QStringList& path) {
    for (qsizetype depth = 1; depth <= path.size(); ++depth) {
      const QModelIndex node = find(form, path.first(depth));
      if (!node.isValid()) return {};
      form.TreeView1->scrollTo(node);
      QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {},
                        form.TreeView1->visualRect(node).center());
    }
    return find(form, path);
  }
  static int shownRows(const TForm1& form) {
    // The grid keeps one empty row after the data rows.
    return form.StringGrid1->model()->rowCount() - 1;
  }

  void SetUp() override {
    // Closes whatever message box comes up and keeps its text.
    closer_.callOnTimeout([this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages_ += box->text();
        box->accept();
      }
    });
    closer_.start(20);
  }

  QTimer closer_;
  QString messages_;
};

TEST_F(TableViewWindowTest, ClickingScottEmpShowsItsFourteenRows) {
  TForm1 form(ws_);
  load(form);
  const QModelIndex root = form.TreeView1->model()->index(0, 0);
  for (const char* user : {"HR", "SCOTT", "SYS", "SYSTEM"}) {
    EXPECT_TRUE(child(form, root, user).isValid()) << user;
  }
  EXPECT_TRUE(form.TreeView1->isExpanded(root));
  EXPECT_TRUE(form.Label14->text().contains('|'));

  const QModelIndex emp = clickPath(form, {"SCOTT", "TABLE", "EMP"});
  ASSERT_TRUE(emp.isValid());
  EXPECT_TRUE(form.TreeView1->isExpanded(emp.parent()));
  EXPECT_TRUE(form.TreeView1->isExpanded(emp.parent().parent()));
  EXPECT_EQ(children(form, emp.parent()), (QStringList{"BONUS", "DEPT", "EMP", "SALGRADE"}));
  EXPECT_EQ(form.TreeView1->currentIndex(), emp);

  EXPECT_EQ(form.Label8->text(), "EMP");
  EXPECT_EQ(form.Edit2->text(), "14");
  EXPECT_EQ(shownRows(form), 14);
  const QAbstractItemModel* grid = form.StringGrid1->model();
  EXPECT_EQ(grid->headerData(1, Qt::Horizontal), "EMPNO");
  EXPECT_EQ(grid->index(0, 0).data(), "1");
  EXPECT_EQ(grid->index(13, 0).data(), "14");
  EXPECT_FALSE(grid->index(13, 1).data().toString().isEmpty());
  EXPECT_TRUE(form.Edit9->text().startsWith(QString::fromUtf8("共计")));
  EXPECT_FALSE(form.Button4->isEnabled());

  // A category node is no table: the grid goes back to one empty column.
  clickPath(form, {"SCOTT", "PROCEDURE"});
  EXPECT_EQ(grid->columnCount(), 1);
  EXPECT_EQ(messages_, "");
}

TEST_F(TableViewWindowTest, Button4PagesTheLargeTableWithTheCommandsLocked) {
  TForm1 form(ws_);
  load(form);
  // While a page fills the gauge moves; nothing else may start meanwhile.
  bool unlockedWhileFilling = false;
  int gaugeMoves = 0;
  QObject::connect(form.Gauge, &QProgressBar::valueChanged, [&] {
    ++gaugeMoves;
    unlockedWhileFilling |=
        form.Button4->isEnabled() || form.TreeView1->isEnabled() || form.Button1->isEnabled();
  });
  ASSERT_TRUE(clickPath(form, {LARGE_TABLE_USER, "TABLE", LARGE_TABLE_NAME}).isValid());
  int total = 0;
  int pages = 0;
  while (true) {
    ++pages;
    const int rows = shownRows(form);
    EXPECT_EQ(form.Edit2->text().toInt(), rows);
    EXPECT_EQ(form.StringGrid1->model()->index(0, 0).data(), "1");  // numbers restart
    total += rows;
    if (!form.Button4->isEnabled()) break;
    EXPECT_GT(rows, 5000);
    ASSERT_LT(pages, 10);
    form.Button4->click();
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(total, kLargeTableRows);
  EXPECT_GT(gaugeMoves, 0);
  EXPECT_FALSE(unlockedWhileFilling);
  EXPECT_TRUE(form.TreeView1->isEnabled() && form.Button1->isEnabled());
  EXPECT_EQ(messages_, "");
}

TEST_F(TableViewWindowTest, RecycleBinTablesShowOnlyWithShowDropTable) {
  QStringList live, dropped;
  {
    TForm1 form(ws_);
    load(form);
    const QModelIndex tables = clickPath(form, {"HR", "TABLE"});
    live = children(form, tables);
  }
  TForm1 form(ws_);
  load(form);
  form.CheckBox12->setChecked(true);
  const QModelIndex tables = clickPath(form, {"HR", "TABLE"});
  dropped = children(form, tables);
  ASSERT_FALSE(dropped.isEmpty());
  for (const QString& name : dropped) EXPECT_FALSE(live.contains(name)) << name.toStdString();

  // A dropped table is read like any other.
  clickPath(form, {"HR", "TABLE", dropped.front()});
  EXPECT_EQ(form.Label8->text(), dropped.front());
  EXPECT_EQ(form.Edit2->text().toInt(), shownRows(form));
  EXPECT_EQ(messages_, "");
}

TEST_F(TableViewWindowTest, PanelOptionsReachTheTableView) {
  TForm1 form(ws_);
  form.chkseghead->setChecked(false);  // block map: blocks are found by data object number
  load(form);
  // "指定ID" with a data object number no block carries: nothing is read.
  form.CheckBox2->setChecked(true);
  QTest::keyClicks(form.edit5, "999999");
  form.CheckBox3->setChecked(true);
  EXPECT_EQ(form.model().edit5, "999999");
  clickPath(form, {"SCOTT", "TABLE", "EMP"});
  EXPECT_EQ(form.Edit2->text(), "0");
  EXPECT_EQ(form.Edit9->text(), QString::fromUtf8("共计0"));
  EXPECT_FALSE(form.CheckBox3->isChecked());  // a table selection starts at the first block

  form.CheckBox2->setChecked(false);
  clickPath(form, {"SCOTT", "TABLE", "DEPT"});
  EXPECT_NE(form.Edit2->text(), "0");

  // Focus entering "6 export data" marks an export as running.
  form.Button3->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(ws_.viewState, kViewExportRunning);
}

}  // namespace
}  // namespace kestrel::app

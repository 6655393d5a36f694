// The exports that reach a database or run over many tables, from the window
// over the sample database: the real connection dialog (a failed try, then a
// good one; the open session reused; the close box cancelling), and "import
// all" from the third table of a user into dump files and into a database.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <deque>
#include <filesystem>
#include <optional>

#include "app/connect_dialog_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "export/sqlite_reader.h"
#include "modal_answerer.h"

namespace kestrel::app {
namespace {

// The user tables of a SQLite file, in name order.
std::vector<std::string> SqliteTables(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& row : test_util::QuerySqlite(
           path, "select name from sqlite_master where type='table' order by name")) {
    names.push_back(row.at(0));
  }
  return names;
}

// Rows in one table of a SQLite file.
int SqliteRowCount(const std::string& path, const std::string& table) {
  const auto rows = test_util::QuerySqlite(path, "select count(*) from \"" + table + "\"");
  return rows.empty() ? -1 : std::stoi(rows.at(0).at(0));
}

// What the connection dialog is answered with: a server (and password) typed
// before ok, or, with no server, the window's close box.
struct ConnectAnswer {
  std::optional<std::string> server;
  std::string password;
};

class DatabaseExportWindowTest : public SampleDatabaseTest {
 protected:
  DatabaseExportWindowTest() {
    modals_.other = [this](QWidget* modal) {
      if (auto* connect = qobject_cast<Tfrmdbconnect*>(modal)) answerConnect(*connect);
    };
    modals_.onMessageBox = [](QMessageBox* box) {
      // The dialog stays on top: its failure message must be its child to show above it.
      if (box->text() == "connection failure") {
        EXPECT_NE(qobject_cast<Tfrmdbconnect*>(box->parentWidget()), nullptr);
      }
    };
  }

  void answerConnect(Tfrmdbconnect& dialog) {
    if (!dialog.property("counted").toBool()) {
      // A new window: it must start without a password and mask what is typed.
      dialog.setProperty("counted", true);
      ++connectDialogsShown_;
      EXPECT_TRUE(dialog.Edit3->text().isEmpty());
      EXPECT_EQ(dialog.Edit3->echoMode(), QLineEdit::Password);
      QObject::connect(&dialog, &QDialog::finished,
                       [this, &dialog] { passwordLeftOnClose_ += dialog.Edit3->text(); });
    }
    if (connects_.empty()) {
      ADD_FAILURE() << "connection dialog not expected";
      return dialog.bt2->click();
    }
    const ConnectAnswer next = connects_.front();
    connects_.pop_front();
    if (!next.server) {
      dialog.close();
      return;
    }
    dialog.Edit1->setText(QString::fromStdString(*next.server));
    dialog.Edit3->setText(QString::fromStdString(next.password));
    // Queued, so this tick ends before "connection failure" opens its own loop.
    QMetaObject::invokeMethod(dialog.bt1, "click", Qt::QueuedConnection);
  }

  // SCOTT's tables in tree order, with the third one selected.
  std::vector<std::string> selectThirdScottTable(TForm1& form) {
    const NodeId tables = openPath(form, {"SCOTT", "TABLE"});
    const std::vector<std::string> names = childTexts(form, tables);
    EXPECT_GE(names.size(), 3u);
    if (names.size() >= 3) openPath(form, {"SCOTT", "TABLE", names[2]});
    return names;
  }

  std::string logText() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(logDir_.dir())) {
      text += test_util::ReadBytes(entry.path().string());
    }
    return text;
  }

  // Questions run out as No; folders come from modals_.paths.
  ModalAnswerer modals_{false};
  std::deque<ConnectAnswer> connects_;
  int connectDialogsShown_ = 0;
  QString passwordLeftOnClose_;
};

TEST_F(DatabaseExportWindowTest, ConnectionDialogRetriesAfterAFailureAndIsNotShownOnceConnected) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::string database = out.file("out.db");
  openPath(form, {"SCOTT", "TABLE", "EMP"});

  modals_.answers = {false};  // No: into a database
  connects_ = {{"sqlite:/nonexistent-folder/x.db", "first-secret"},
               {"sqlite:" + database, "second-secret"}};
  form.Button3->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  EXPECT_TRUE(connects_.empty()) << "the dialog closed before the good server was typed";
  EXPECT_TRUE(modals_.messages.contains("connection failure")) << modals_.messages.toStdString();
  EXPECT_TRUE(passwordLeftOnClose_.isEmpty());
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 14) << modals_.messages.toStdString();

  // The open session serves the next export without asking again.
  modals_.answers = {false};
  modals_.choices = {"Append"};
  form.Button3->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 28) << modals_.messages.toStdString();
  EXPECT_TRUE(form.Button3->isEnabled());

  const std::string log = logText();
  EXPECT_EQ(log.find("first-secret"), std::string::npos);
  EXPECT_EQ(log.find("second-secret"), std::string::npos);
}

// Exporting into a table that holds rows asks before the first row goes in;
// each answer does what it says, and the question leaves the grid alone.
TEST_F(DatabaseExportWindowTest, ATableHoldingRowsIsAskedAbout) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::string database = out.file("out.db");
  openPath(form, {"SCOTT", "TABLE", "EMP"});
  modals_.answers = {false};
  connects_ = {{"sqlite:" + database, ""}};
  form.Button3->click();
  ASSERT_EQ(SqliteRowCount(database, "EMP"), 14) << modals_.messages.toStdString();

  struct Case {
    const char* answer;  // the button clicked; "" backs out with Esc
    int rows;
    const char* status;  // the status line afterwards; nullptr: not looked at
  };
  const Case cases[] = {
      {"Cancel", 14, "EMP already holds 14 rows: nothing was loaded"},
      {"", 14, "EMP already holds 14 rows: nothing was loaded"},
      {"Append", 28, nullptr},
      {"Replace", 14, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const int held = SqliteRowCount(database, "EMP");
    const QAbstractItemModel* grid = form.StringGrid1->model();
    const int gridRows = grid->rowCount();
    const QString firstCell = grid->index(1, 1).data().toString();
    modals_.messages.clear();
    modals_.answers = {false};
    modals_.choices = {c.answer};
    form.Button3->click();
    EXPECT_TRUE(modals_.messages.contains(
        QString("EMP already holds %1 rows").arg(held)))
        << modals_.messages.toStdString();
    EXPECT_EQ(SqliteRowCount(database, "EMP"), c.rows);
    EXPECT_EQ(grid->rowCount(), gridRows);
    EXPECT_EQ(grid->index(1, 1).data().toString(), firstCell);
    if (c.status) {
      EXPECT_EQ(form.Label9->text().toStdString(), c.status);
    }
    EXPECT_TRUE(form.Button3->isEnabled());
  }
}

TEST_F(DatabaseExportWindowTest, ImportAllFromTheThirdTableIntoDumpFiles) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::vector<std::string> tables = selectThirdScottTable(form);
  ASSERT_GE(tables.size(), 3u);

  modals_.answers = {true, true};  // begin from this table; Yes: dump files
  modals_.paths = {out.dir()};
  form.Button11->click();
  EXPECT_TRUE(modals_.messages.contains(QString::fromStdString(tables[2]))) << modals_.messages.toStdString();
  EXPECT_TRUE(modals_.messages.contains("import to table success")) << modals_.messages.toStdString();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]);
    const std::string dump = test_util::ReadBytes(out.file(tables[i] + ".dmp"));
    if (i < 2) {
      EXPECT_FALSE(std::filesystem::exists(out.file(tables[i] + ".dmp")));
    } else {
      ASSERT_FALSE(dump.empty()) << modals_.messages.toStdString();
      EXPECT_EQ(static_cast<unsigned char>(dump[0]), 0x03);
      EXPECT_NE(dump.find("CREATE TABLE \"" + tables[i] + "\""), std::string::npos);
    }
  }
  EXPECT_TRUE(form.Button11->isEnabled());
}

TEST_F(DatabaseExportWindowTest, ImportAllIntoADatabaseConnectsOnceForTheWholeRun) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::string database = out.file("all.db");
  const std::vector<std::string> tables = selectThirdScottTable(form);
  ASSERT_GE(tables.size(), 3u);

  // Cancelled by the close box, the dialog comes back for every table of the run.
  modals_.answers = {true, false};  // begin from this table; No: a database
  for (std::size_t i = 2; i < tables.size(); ++i) connects_.push_back({});
  form.Button11->click();
  EXPECT_EQ(connectDialogsShown_, static_cast<int>(tables.size()) - 2);
  EXPECT_FALSE(std::filesystem::exists(database));

  connectDialogsShown_ = 0;
  modals_.answers = {true, false};
  connects_ = {{"sqlite:" + database, ""}};
  form.Button11->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  const std::vector<std::string> expected(tables.begin() + 2, tables.end());
  EXPECT_EQ(SqliteTables(database), expected) << modals_.messages.toStdString();
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 14);
  EXPECT_TRUE(modals_.messages.contains("import to table success")) << modals_.messages.toStdString();
}

}  // namespace
}  // namespace kestrel::app

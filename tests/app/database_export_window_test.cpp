// The exports that reach a database or run over many tables, from the window
// over the sample database: the real connection dialog (a failed try, then a
// good one; the open session reused; the close box cancelling), and "import
// all" from the third table of a user into dump files and into a database.

#include <sqlite3.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <optional>

#include "app/connect_dialog_window.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace kestrel::app {
namespace {

// The user tables of a SQLite file, in name order; empty when it cannot be read.
std::vector<std::string> SqliteTables(const std::string& path) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by name", -1,
                       &query, nullptr);
    while (query && sqlite3_step(query) == SQLITE_ROW) {
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return names;
}

// Rows in one table of a SQLite file; -1 when it cannot be read.
int SqliteRowCount(const std::string& path, const std::string& table) {
  int rows = -1;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    const std::string sql = "select count(*) from \"" + table + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
      rows = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return rows;
}

// What the connection dialog is answered with: a server (and password) typed
// before ok, or, with no server, the window's close box.
struct ConnectAnswer {
  std::optional<std::string> server;
  std::string password;
};

class DatabaseExportWindowTest : public SampleDatabaseTest {
 protected:
  void SetUp() override {
    answerer_.callOnTimeout([this] { answer(); });
    answerer_.start(20);
  }

  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window is answered once it has been up for a whole tick, so its own
    // start-up is over.
    if (modal != seen_) {
      seen_ = modal;
      return;
    }
    seen_ = nullptr;
    if (auto* connect = qobject_cast<Tfrmdbconnect*>(modal)) {
      answerConnect(*connect);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (folders_.empty()) return dialog->reject();
      // The name box takes a whole path; it wins over a remembered folder.
      const QString path = QString::fromStdString(folders_.front());
      folders_.pop_front();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
      dialog->selectFile(path);
      QMetaObject::invokeMethod(dialog, "accept");
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages_ += box->text() + "\n";
      // The dialog stays on top: its failure message must be its child to show above it.
      if (box->text() == "connection failure") {
        EXPECT_NE(qobject_cast<Tfrmdbconnect*>(box->parentWidget()), nullptr);
      }
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        const bool sayYes = !answers_.empty() && answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        return (sayYes ? yes : box->button(QMessageBox::No))->click();
      }
      box->accept();
    }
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

  // The texts of a tree node's children, in tree order.
  static std::vector<std::string> childTexts(TForm1& form, NodeId node) {
    std::vector<std::string> texts;
    for (NodeId child : form.model().TreeView1.Node(node).children) {
      texts.push_back(form.model().TreeView1.Node(child).text);
    }
    return texts;
  }

  // Opens the nodes on path below the root one after the other, as clicks do;
  // returns the last one.
  static NodeId openPath(TForm1& form, const std::vector<std::string>& path) {
    NodeId node = form.model().TreeView1.Root();
    for (const std::string& text : path) {
      NodeId next = -1;
      for (NodeId child : form.model().TreeView1.Node(node).children) {
        if (form.model().TreeView1.Node(child).text == text) next = child;
      }
      EXPECT_GE(next, 0) << text;
      if (next < 0) return node;
      form.openTreeNode(next);
      node = next;
    }
    return node;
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

  QTimer answerer_;
  QWidget* seen_ = nullptr;
  std::deque<bool> answers_;  // Yes/No questions, in order
  std::deque<std::string> folders_;
  std::deque<ConnectAnswer> connects_;
  int connectDialogsShown_ = 0;
  QString passwordLeftOnClose_;
  QString messages_;
};

TEST_F(DatabaseExportWindowTest, ConnectionDialogRetriesAfterAFailureAndIsNotShownOnceConnected) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::string database = out.file("out.db");
  openPath(form, {"SCOTT", "TABLE", "EMP"});

  answers_ = {false};  // No: into a database
  connects_ = {{"sqlite:/nonexistent-folder/x.db", "first-secret"},
               {"sqlite:" + database, "second-secret"}};
  form.Button3->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  EXPECT_TRUE(connects_.empty()) << "the dialog closed before the good server was typed";
  EXPECT_TRUE(messages_.contains("connection failure")) << messages_.toStdString();
  EXPECT_TRUE(passwordLeftOnClose_.isEmpty());
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 14) << messages_.toStdString();

  // The open session serves the next export without asking again.
  answers_ = {false};
  form.Button3->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 28) << messages_.toStdString();
  EXPECT_TRUE(form.Button3->isEnabled());

  const std::string log = logText();
  EXPECT_EQ(log.find("first-secret"), std::string::npos);
  EXPECT_EQ(log.find("second-secret"), std::string::npos);
}

TEST_F(DatabaseExportWindowTest, ImportAllFromTheThirdTableIntoDumpFiles) {
  TForm1 form(ws_);
  LoadSample(form);
  test_util::TempDir out;
  const std::vector<std::string> tables = selectThirdScottTable(form);
  ASSERT_GE(tables.size(), 3u);

  answers_ = {true, true};  // begin from this table; Yes: dump files
  folders_ = {out.dir()};
  form.Button11->click();
  EXPECT_TRUE(messages_.contains(QString::fromStdString(tables[2]))) << messages_.toStdString();
  EXPECT_TRUE(messages_.contains("import to table success")) << messages_.toStdString();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]);
    const std::string dump = test_util::ReadBytes(out.file(tables[i] + ".dmp"));
    if (i < 2) {
      EXPECT_FALSE(std::filesystem::exists(out.file(tables[i] + ".dmp")));
    } else {
      ASSERT_FALSE(dump.empty()) << messages_.toStdString();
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
  answers_ = {true, false};  // begin from this table; No: a database
  for (std::size_t i = 2; i < tables.size(); ++i) connects_.push_back({});
  form.Button11->click();
  EXPECT_EQ(connectDialogsShown_, static_cast<int>(tables.size()) - 2);
  EXPECT_FALSE(std::filesystem::exists(database));

  connectDialogsShown_ = 0;
  answers_ = {true, false};
  connects_ = {{"sqlite:" + database, ""}};
  form.Button11->click();
  EXPECT_EQ(connectDialogsShown_, 1);
  const std::vector<std::string> expected(tables.begin() + 2, tables.end());
  EXPECT_EQ(SqliteTables(database), expected) << messages_.toStdString();
  EXPECT_EQ(SqliteRowCount(database, "EMP"), 14);
  EXPECT_TRUE(messages_.contains("import to table success")) << messages_.toStdString();
}

}  // namespace
}  // namespace kestrel::app

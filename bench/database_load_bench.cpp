// Inserts the sample database's 12 000-row table (HR.BIG_ROWS) through the
// data export command, page by page as the window does, and prints rows per
// second: into a SQLite file, and into PostgreSQL over ODBC when the test
// server's connection is in the environment (scripts/test-postgres.sh start).
//
// usage: bench_database_load DIR   (the sample and the SQLite files go to DIR)
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_clock.h"
#include "db/postgres_fixture.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/object_tree_fill.h"
#include "export/data_export.h"
#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "rows/table_view.h"
#include "shell/connect_dialog.h"
#include "shell/main_form_actions.h"

namespace {

using bench::Clock;
using bench::Seconds;
constexpr int kRounds = 3;

// Answers No (the database) and connects the dialog to one server.
class BenchInteraction : public kestrel::Interaction {
 public:
  std::string server, user, password;
  void showMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void showMessageBox(const std::string&, const std::string&) override {}
  std::vector<std::string> chooseOpenFiles(const std::string&) override { return {}; }
  void showConnectDialog(kestrel::ConnectDialog& dialog) override {
    dialog.Edit1 = server;
    dialog.Edit2 = user;
    dialog.Edit3 = password;
    dialog.bt1Click();
    if (!dialog.closed()) dialog.bt2Click();
  }
  void progress(int) override {}
};

kestrel::NodeId Child(kestrel::Workspace& ws, kestrel::MainFormModel& form, kestrel::NodeId node,
                      const std::string& text) {
  kestrel::TreeView1Click(ws.dictionary, form.TreeView1, node, form.CheckBox12);
  for (kestrel::NodeId c : form.TreeView1.Node(node).children) {
    if (form.TreeView1.Node(c).text == text) return c;
  }
  return -1;
}

// One timed export of HR.BIG_ROWS; prepare runs on the connected session first.
bool RunOnce(const std::vector<std::string>& paths, const std::string& dir, BenchInteraction& ui,
             const std::function<bool(kestrel::DatabaseSession&)>& prepare, double* seconds,
             std::int64_t* rows) {
  kestrel::Workspace ws(kestrel::EventLog(dir + "/log"), kestrel::Settings{});
  ws.englishMessages = kestrel::BuildEnglishMessages();
  ws.messages = ws.englishMessages;
  kestrel::MainFormModel form;
  kestrel::CreateMainForm(ws, form, ui);
  form.Edit1 = paths.at(0);
  form.ListBox1.assign(paths.begin() + 1, paths.end());
  kestrel::LoadDictionary(ws, form, ui);
  const kestrel::NodeId node =
      Child(ws, form, Child(ws, form, Child(ws, form, form.TreeView1.Root(), "HR"), "TABLE"),
            "BIG_ROWS");
  if (node < 0) return false;
  form.TreeView1.selected = node;
  kestrel::TreeView1Change(ws, form, ui, node);
  if (!kestrel::EnsureConnected(ws, ui) || !prepare(*ws.session)) return false;
  kestrel::Button3Enter(ws);
  const auto start = Clock::now();
  const kestrel::ExportOutcome outcome = kestrel::ExportTableData(ws, form, ui);
  *seconds = Seconds(start);
  *rows = outcome.rowsInserted;
  return outcome.completed && outcome.rowsFailed == 0;
}

void Report(const char* target, const std::vector<std::string>& paths, const std::string& dir,
            BenchInteraction& ui, const std::function<bool(kestrel::DatabaseSession&)>& prepare,
            const std::function<void()>& reset) {
  double best = 0;
  std::int64_t rows = 0;
  for (int round = 0; round < kRounds; ++round) {
    reset();
    double seconds = 0;
    if (!RunOnce(paths, dir, ui, prepare, &seconds, &rows)) {
      std::printf("%-28s failed (see %s/log)\n", target, dir.c_str());
      return;
    }
    if (round == 0 || seconds < best) best = seconds;
  }
  std::printf("%-28s %6lld rows in %.3f s: %9.0f rows/s (best of %d)\n", target,
              static_cast<long long>(rows), best, static_cast<double>(rows) / best, kRounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_database_load DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::vector<std::string> paths =
      oragen::WriteSampleDatabase(dir + "/sample").paths;

  BenchInteraction ui;
  const std::string sqliteFile = dir + "/load.db";
  ui.server = "sqlite:" + sqliteFile;
  Report("SQLite (HR.BIG_ROWS)", paths, dir, ui, [](kestrel::DatabaseSession&) { return true; },
         [&] { std::filesystem::remove(sqliteFile); });

  const auto postgres = kestrel::test_util::PostgresTestServerFromEnvironment();
  if (!postgres) {
    std::printf("PostgreSQL over ODBC: skipped (KESTREL_TEST_ODBC is not set)\n");
    return 0;
  }
  ui.server = postgres->server;
  ui.user = postgres->user;
  ui.password = postgres->password;
  // A fresh schema with Oracle's conversion functions and the target table in
  // PostgreSQL's types, as the program's CREATE TABLE uses Oracle's.
  const auto prepare = [](kestrel::DatabaseSession& session) {
    auto schema = kestrel::test_util::CreatePostgresTestSchema(session);
    return schema.ok() &&
           kestrel::test_util::ExecuteSql(
               session, "CREATE TABLE \"BIG_ROWS\" (\"ID\" numeric(10,0), \"NAME\" varchar(30), "
                        "\"CREATED\" timestamp, \"AMOUNT\" numeric(12,2))")
               .ok();
  };
  Report("PostgreSQL over ODBC", paths, dir, ui, prepare, [] {});
  return 0;
}

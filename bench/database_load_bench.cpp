// Inserts the sample database's 12 000-row table (HR.BIG_ROWS) through the
// data export command, page by page as the window does (one batch and one
// commit per page), and prints rows per second: into a SQLite file, and into
// PostgreSQL over ODBC when the test server's connection is in the
// environment (scripts/test-postgres.sh start). Beside them, in the same run,
// a plain read of the same table through the same pages into the grid, and
// each load's time as a multiple of that read's.
//
// usage: bench_database_load DIR [ROUNDS]   (the sample and the SQLite files go
// to DIR; each figure is the best of ROUNDS runs, default 5)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_clock.h"
#include "db/postgres_fixture.h"
#include "shell/load_dictionary.h"
#include "shell/data_export.h"
#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/connect_dialog.h"
#include "shell/main_form_actions.h"

namespace {

using bench::Clock;
using bench::Seconds;
constexpr int kDefaultRounds = 5;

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

// A workspace with the sample's dictionary loaded and HR.BIG_ROWS selected
// in the tree (nothing read yet).
struct Selected {
  kestrel::Workspace ws;
  kestrel::MainFormModel form;
  kestrel::NodeId node = -1;

  Selected(const std::vector<std::string>& paths, const std::string& dir, BenchInteraction& ui)
      : ws(kestrel::EventLog(dir + "/log"), kestrel::Settings{}) {
    ws.englishMessages = kestrel::BuildEnglishMessages();
    ws.messages = ws.englishMessages;
    kestrel::CreateMainForm(ws, form, ui);
    form.Edit1 = paths.at(0);
    form.ListBox1.assign(paths.begin() + 1, paths.end());
    kestrel::LoadDictionary(ws, form, ui);
    node = Child(ws, form, Child(ws, form, Child(ws, form, form.TreeView1.Root(), "HR"), "TABLE"),
                 "BIG_ROWS");
    form.TreeView1.selected = node;
  }
};

// One timed plain read of HR.BIG_ROWS: every page into the grid, nothing sent.
bool ReadOnce(const std::vector<std::string>& paths, const std::string& dir, BenchInteraction& ui,
              double* seconds, std::int64_t* rows) {
  Selected table(paths, dir, ui);
  if (table.node < 0) return false;
  *rows = 0;
  const auto start = Clock::now();
  kestrel::TreeView1Change(table.ws, table.form, ui, table.node);
  for (;;) {
    *rows += table.form.StringGrid1.RowCount() - 2;
    if (!table.form.Button4Enabled) break;
    kestrel::Button4Click(table.ws, table.form, ui);
  }
  *seconds = Seconds(start);
  return true;
}

// One timed export of HR.BIG_ROWS, its read included; prepare runs on the
// connected session first.
bool LoadOnce(const std::vector<std::string>& paths, const std::string& dir, BenchInteraction& ui,
              const std::function<bool(kestrel::DatabaseSession&)>& prepare, double* seconds,
              std::int64_t* rows) {
  Selected table(paths, dir, ui);
  if (table.node < 0) return false;
  if (!kestrel::EnsureConnected(table.ws, ui) || !prepare(*table.ws.session)) return false;
  const auto start = Clock::now();
  kestrel::TreeView1Change(table.ws, table.form, ui, table.node);
  kestrel::Button3Enter(table.ws);
  const kestrel::ExportOutcome outcome = kestrel::ExportTableData(table.ws, table.form, ui);
  *seconds = Seconds(start);
  *rows = outcome.rowsInserted;
  return outcome.completed && outcome.rowsFailed == 0;
}

// The best of `rounds` runs of `once`; false when a run failed.
bool Best(int rounds, const std::function<bool(double*, std::int64_t*)>& once,
          const std::function<void()>& reset, double* best, std::int64_t* rows) {
  for (int round = 0; round < rounds; ++round) {
    reset();
    double seconds = 0;
    if (!once(&seconds, rows)) return false;
    if (round == 0 || seconds < *best) *best = seconds;
  }
  return true;
}

void Print(const char* what, std::int64_t rows, double seconds, int rounds) {
  std::printf("%-30s %6lld rows in %.3f s: %9.0f rows/s (best of %d)", what,
              static_cast<long long>(rows), seconds, static_cast<double>(rows) / seconds, rounds);
}

void Report(int rounds, const char* target, const std::vector<std::string>& paths,
            const std::string& dir, BenchInteraction& ui, const std::function<bool(kestrel::DatabaseSession&)>& prepare,
            const std::function<void()>& reset, double readSeconds) {
  double best = 0;
  std::int64_t rows = 0;
  const bool ok = Best(
      rounds,
      [&](double* seconds, std::int64_t* n) {
        return LoadOnce(paths, dir, ui, prepare, seconds, n);
      },
      reset, &best, &rows);
  if (!ok) {
    std::printf("%-30s failed (see %s/log)\n", target, dir.c_str());
    return;
  }
  Print(target, rows, best, rounds);
  std::printf(", %.1fx the plain read's time\n", best / readSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_database_load DIR [ROUNDS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  std::filesystem::create_directories(dir);
  const std::vector<std::string> paths =
      oragen::WriteSampleDatabase(dir + "/sample").paths;

  BenchInteraction ui;
  double readSeconds = 0;
  std::int64_t readRows = 0;
  if (!Best(rounds,
            [&](double* seconds,
                std::int64_t* rows) { return ReadOnce(paths, dir, ui, seconds, rows); },
            [] {}, &readSeconds, &readRows)) {
    std::printf("plain read failed\n");
    return 1;
  }
  Print("plain read (HR.BIG_ROWS)", readRows, readSeconds, rounds);
  std::printf("\n");

  const std::string sqliteFile = dir + "/load.db";
  ui.server = "sqlite:" + sqliteFile;
  Report(
      rounds, "SQLite (HR.BIG_ROWS)", paths, dir, ui,
      [](kestrel::DatabaseSession&) { return true; },
      [&] { std::filesystem::remove(sqliteFile); }, readSeconds);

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
  Report(rounds, "PostgreSQL over ODBC", paths, dir, ui, prepare, [] {}, readSeconds);
  return 0;
}

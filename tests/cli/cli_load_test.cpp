// kestrel-cli load, load-all and dump-all on the sample database: rows read
// back from an SQLite target, the run from the named table to its user's last
// table, a stand-in imp once per dump file, and failures and misuse.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_runner.h"
#include "sqlite_rows.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;
using kestrel::cli_test::SqliteTableText;

// The row count of each table in an SQLite file (-1: no such table).
std::map<std::string, long long> CountRows(const fs::path& file,
                                           const std::vector<std::string>& tables) {
  std::map<std::string, long long> counts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return counts;
  }
  for (const std::string& table : tables) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "select count(*) from \"" + table + "\"";
    long long count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    counts[table] = count;
  }
  sqlite3_close(db);
  return counts;
}

using kestrel::cli_test::ReadText;

// One sample database for the suite; each test writes into a folder of its own.
class CliLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-load-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const CommandRun made = RunCommand(std::string(ORAGEN_PATH) + " sample " +
                                           Quote((dir_ / "db").string()),
                                       dir_ / "oragen.txt");
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    work_ = dir_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_ / "out");
  }

  // kestrel-cli COMMAND on the sample, its log kept in the test's folder.
  CommandRun Run(const std::string& command, const std::string& rest,
                 const std::string& environment = "") const {
    const fs::path db = dir_ / "db";
    return RunCommand(environment + " KESTREL_LOG_DIR=" + Quote((work_ / "log").string()) + " " +
                          KESTREL_CLI_PATH + " " + command + " --system " +
                          Quote((db / "system01.dbf").string()) + " --user " +
                          Quote((db / "users01.dbf").string()) + " --user " +
                          Quote((db / "users02.dbf").string()) + " " + rest,
                      work_ / "stderr.txt");
  }

  std::string Sqlite(const std::string& name) const {
    return Quote("sqlite:" + (work_ / name).string());
  }

  static fs::path dir_;
  fs::path work_;
};

fs::path CliLoad::dir_;

TEST_F(CliLoad, LoadInsertsRowsThatReadBack) {
  struct Case {
    const char* name;
    const char* options;
    const char* summary;
    long long rows;
  };
  const Case cases[] = {
      {"whole table", "", "SCOTT.EMP: 14 rows inserted, 0 failed, 0 left out by the filter\n", 14},
      // EMPNO > 7800: 6 of the 14 employees.
      {"integer filter on the first column", "--filter-col 1 --filter 7800",
       "SCOTT.EMP: 6 rows inserted, 0 failed, 8 left out by the filter\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".db";
    const CommandRun run = Run("load", "SCOTT.EMP --db " + Sqlite(file) + " " + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.summary);
    EXPECT_EQ(CountRows(work_ / file, {"EMP"}).at("EMP"), c.rows);
  }
}

// The engine reads with several threads and hands the rows over in table
// order, so the loaded table is the same row for row whatever the jobs.
TEST_F(CliLoad, LoadWithSeveralJobsGivesTheSameRowsInTheSameOrder) {
  std::string first;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string file = std::string("jobs") + jobs + ".db";
    const CommandRun run =
        Run("load", "HR.BIG_ROWS --db " + Sqlite(file) + " --jobs " + std::string(jobs));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "HR.BIG_ROWS: 12000 rows inserted, 0 failed, 0 left out by the filter\n");
    const std::string text = SqliteTableText(work_ / file, "BIG_ROWS");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12000);
    if (first.empty()) first = text;
    EXPECT_EQ(text, first);
  }
  EXPECT_EQ(first.substr(0, first.find('\n')), "1\tROW_000001\t2020-01-01 08:30:00\t1.25");
}

TEST_F(CliLoad, LoadFailuresAndMisuse) {
  const std::string target = " --db " + Sqlite("out.db");
  struct Case {
    const char* name;
    std::string rest;
    int exitCode;
  };
  const Case cases[] = {
      {"server that cannot be opened", "SCOTT.EMP --db 'sqlite:/nonexistent-kestrel/out.db'", 1},
      {"unreadable password file", "SCOTT.EMP --password-file /nonexistent-kestrel" + target, 1},
      {"no such table", "SCOTT.NOSUCH" + target, 1},
      {"no --db", "SCOTT.EMP", 2},
      {"no table", target, 2},
      {"password on the command line", "SCOTT.EMP --password secret" + target, 2},
      {"filter column not a number", "SCOTT.EMP --filter-col x --filter 1" + target, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = Run("load", c.rest);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  const CommandRun refused = Run("load", "SCOTT.EMP --db 'sqlite:/nonexistent-kestrel/out.db'");
  EXPECT_NE(refused.err.find("connection failure"), std::string::npos) << refused.err;
}

// Runs SQL on an SQLite file (a trigger, a table in the way); false when it fails.
bool ExecSqlite(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool done = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// A second load into a table that already holds rows: the first load's, less
// those with EMPNO > 7800, so that what the second load did shows.
TEST_F(CliLoad, SecondLoadSaysWhatToDoWithTheRowsThere) {
  ASSERT_EQ(Run("load", "SCOTT.EMP --db " + Sqlite("fresh.db")).exitCode, 0);
  const std::string fresh = SqliteTableText(work_ / "fresh.db", "EMP");
  enum class Left { kOldRows, kOldThenNew, kNewRows };
  struct Case {
    const char* name;
    const char* option;
    int exitCode;
    std::string out;
    Left left;
  };
  const std::string loaded = "SCOTT.EMP: 14 rows inserted, 0 failed, 0 left out by the filter\n";
  const Case cases[] = {
      {"refused", "", 1, "", Left::kOldRows},
      {"append", "--if-exists append", 0, loaded, Left::kOldThenNew},
      {"skip", "--if-exists skip", 0,
       "SCOTT.EMP: passed over, the target table EMP already holds 8 rows\n", Left::kOldRows},
      {"replace", "--if-exists replace", 0, loaded + "EMP: its 8 old rows were replaced\n",
       Left::kNewRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".db";
    ASSERT_EQ(Run("load", "SCOTT.EMP --db " + Sqlite(file)).exitCode, 0);
    ASSERT_TRUE(ExecSqlite(work_ / file, "delete from EMP where EMPNO > 7800"));
    const std::string old = SqliteTableText(work_ / file, "EMP");
    ASSERT_EQ(CountRows(work_ / file, {"EMP"}).at("EMP"), 8);

    const CommandRun run = Run("load", "SCOTT.EMP --db " + Sqlite(file) + " " + c.option);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string expected = c.left == Left::kOldRows      ? old
                                 : c.left == Left::kOldThenNew ? old + fresh
                                                               : fresh;
    EXPECT_EQ(SqliteTableText(work_ / file, "EMP"), expected);
    if (c.exitCode == 1) {
      EXPECT_NE(run.err.find("SCOTT.EMP: the target table EMP already holds 8 rows; say "
                             "--if-exists append, replace or skip"),
                std::string::npos)
          << run.err;
    }
    // The staging table of a replace never stays behind.
    EXPECT_EQ(CountRows(work_ / file, {"EMP$KESTREL"}).at("EMP$KESTREL"), -1);
  }
  EXPECT_EQ(Run("load", "SCOTT.EMP --db " + Sqlite("fresh.db") + " --if-exists twice").exitCode,
            2);
}

// A replace that fails part way: the database refuses a row in the middle of
// the new rows (a trigger on the target), or a table is in the staging
// table's way. Either way the target keeps its old rows and the load fails.
TEST_F(CliLoad, ReplaceThatFailsKeepsTheOldRows) {
  struct Case {
    const char* name;
    const char* sql;
    const char* error;
  };
  const Case cases[] = {
      {"row refused part way",
       "create trigger refuse before insert on EMP when new.EMPNO = 7788 "
       "begin select raise(abort, 'refused by the test'); end",
       "refused by the test"},
      {"staging table in the way", "create table \"EMP$KESTREL\"(X)",
       "a table \"EMP$KESTREL\" is already there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".db";
    ASSERT_EQ(Run("load", "SCOTT.EMP --db " + Sqlite(file)).exitCode, 0);
    ASSERT_TRUE(ExecSqlite(work_ / file, "delete from EMP where EMPNO > 7800"));
    ASSERT_TRUE(ExecSqlite(work_ / file, c.sql));
    const std::string old = SqliteTableText(work_ / file, "EMP");

    const CommandRun run = Run("load", "SCOTT.EMP --db " + Sqlite(file) + " --if-exists replace");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(SqliteTableText(work_ / file, "EMP"), old);
  }
}

// load-all: without --if-exists nothing of the run is loaded when any of its
// tables holds rows; with it, the choice holds for every table.
TEST_F(CliLoad, LoadAllAppliesIfExistsToEveryTable) {
  const std::vector<std::string> names = {"DEPT", "EMP", "SALGRADE"};
  ASSERT_EQ(Run("load", "SCOTT.EMP --db " + Sqlite("all.db")).exitCode, 0);
  const CommandRun refused = Run("load-all", "SCOTT.DEPT --db " + Sqlite("all.db"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("SCOTT.EMP: the target table EMP already holds 14 rows"),
            std::string::npos)
      << refused.err;
  const std::map<std::string, long long> untouched = {{"DEPT", -1}, {"EMP", 14}, {"SALGRADE", -1}};
  EXPECT_EQ(CountRows(work_ / "all.db", names), untouched);

  const CommandRun skipped =
      Run("load-all", "SCOTT.DEPT --db " + Sqlite("all.db") + " --if-exists skip");
  EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_NE(skipped.err.find("SCOTT.EMP: passed over"), std::string::npos) << skipped.err;
  const std::map<std::string, long long> once = {{"DEPT", 4}, {"EMP", 14}, {"SALGRADE", 5}};
  EXPECT_EQ(CountRows(work_ / "all.db", names), once);

  const CommandRun replaced =
      Run("load-all", "SCOTT.DEPT --db " + Sqlite("all.db") + " --if-exists replace");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(CountRows(work_ / "all.db", names), once);
}

// The sample's SCOTT tables in tree order are BONUS, DEPT, EMP, SALGRADE: a
// run from DEPT takes the last three.
TEST_F(CliLoad, LoadAllFromTheNamedTableToTheLast) {
  const CommandRun run = Run("load-all", "SCOTT.DEPT --db " + Sqlite("all.db"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "import to table success \n");
  const std::map<std::string, long long> expected = {
      {"BONUS", -1}, {"DEPT", 4}, {"EMP", 14}, {"SALGRADE", 5}};
  EXPECT_EQ(CountRows(work_ / "all.db", {"BONUS", "DEPT", "EMP", "SALGRADE"}), expected);

  // One connection attempt for the whole run, not one per table.
  const CommandRun refused =
      Run("load-all", "SCOTT.DEPT --db 'sqlite:/nonexistent-kestrel/out.db'");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  std::size_t failures = 0;
  for (auto at = refused.err.find("connection failure"); at != std::string::npos;
       at = refused.err.find("connection failure", at + 1)) {
    ++failures;
  }
  EXPECT_EQ(failures, 1u) << refused.err;
}

TEST_F(CliLoad, DumpAllWritesFromTheNamedTableToTheLast) {
  const CommandRun run = Run("dump-all", "SCOTT.DEPT --dir " + Quote((work_ / "out").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "import to table success \n");
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(work_ / "out")) {
    written.insert(entry.path().filename().string());
    EXPECT_GT(entry.file_size(), 0u) << entry.path();
  }
  EXPECT_EQ(written, (std::set<std::string>{"DEPT.dmp", "EMP.dmp", "SALGRADE.dmp"}));

  EXPECT_EQ(Run("dump-all", "SCOTT.DEPT --dir " + Quote((work_ / "missing").string())).exitCode,
            1);
  EXPECT_EQ(Run("dump-all", "SCOTT.DEPT").exitCode, 2);
  EXPECT_EQ(Run("dump-all", "SCOTT.DEPT --dir " + Quote((work_ / "out").string()) +
                                " --imp a/b --imp-file /dev/null")
                .exitCode,
            2);
}

// A stand-in imp on PATH records its arguments and parameter file per run.
TEST_F(CliLoad, DumpAllRunsImpOncePerFileInOrder) {
  const fs::path bin = work_ / "bin";
  fs::create_directories(bin);
  const fs::path record = work_ / "imp-runs.txt";
  std::ofstream(bin / "imp") << "#!/bin/sh\n"
                             << "echo \"run $#: ${1%%=*}\" >> " << Quote(record.string()) << "\n"
                             << "cat \"${1#parfile=}\" >> " << Quote(record.string()) << "\n";
  fs::permissions(bin / "imp", fs::perms::owner_all);
  std::ofstream(work_ / "connect.txt") << "scott/tiger@orcl\n";

  const fs::path out = work_ / "out";
  const CommandRun run =
      Run("dump-all",
          "SCOTT.DEPT --dir " + Quote(out.string()) + " --imp-file " +
              Quote((work_ / "connect.txt").string()),
          "PATH=" + Quote(bin.string()) + ":\"$PATH\"");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string expected;
  for (const char* table : {"DEPT", "EMP", "SALGRADE"}) {
    expected += "run 1: parfile\nuserid=scott/tiger@orcl\nfile=\"" +
                (out / (std::string(table) + ".dmp")).string() + "\"\nfull=y\n";
  }
  EXPECT_EQ(ReadText(record), expected);
}

}  // namespace

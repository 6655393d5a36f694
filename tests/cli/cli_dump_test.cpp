// kestrel-cli dump on the sample database: SCOTT.EMP and HR.ALL_TYPES written
// into a folder and parsed back, and the exit status of failures and misuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_runner.h"
#include "export/dump_reader.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::Quote;

// Runs command with its standard error dropped; returns its exit status and
// standard output.
int RunCommand(const std::string& command, std::string& out) {
  const kestrel::cli_test::CommandRun run = kestrel::cli_test::RunCommand(command, "/dev/null");
  out = run.out;
  return run.exitCode;
}

class CliDump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-dump-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    std::string out;
    ASSERT_EQ(RunCommand(std::string(ORAGEN_PATH) + " sample " + Quote(dir_.string()), out), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string Dump(const std::string& rest) {
    return std::string(KESTREL_CLI_PATH) + " dump --system " + Quote((dir_ / "system01.dbf").string()) +
           " --user " + Quote((dir_ / "users01.dbf").string()) + " --user " +
           Quote((dir_ / "users02.dbf").string()) + " " + rest;
  }

  static fs::path dir_;
};

fs::path CliDump::dir_;

TEST_F(CliDump, WritesTablesThatParseBack) {
  struct Case {
    const char* table;
    const char* file;
    std::size_t columns;
    std::size_t rows;
    int exitCode;  // 1: LOB values the dump could not carry
  };
  for (const Case& c : {Case{"SCOTT.EMP", "EMP.dmp", 8, 14, 0},
                        Case{"HR.ALL_TYPES", "ALL_TYPES.dmp", 19, 4, 1}}) {
    SCOPED_TRACE(c.table);
    const kestrel::cli_test::CommandRun run = kestrel::cli_test::RunCommand(
        Dump(std::string(c.table) + " --dir " + Quote((dir_ / "out").string())),
        dir_ / "stderr.txt");
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.find("LOB values a dump cannot carry") != std::string::npos,
              c.exitCode == 1)
        << run.err;
    const std::string& out = run.out;
    const fs::path written = dir_ / "out" / c.file;
    EXPECT_EQ(out, written.string() + "\n");
    std::string error;
    const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile(written.string()), error);
    ASSERT_TRUE(dump) << error;
    EXPECT_EQ(dump->databaseCharsetId, 873);   // AL32UTF8
    EXPECT_EQ(dump->nationalCharsetId, 2000);  // AL16UTF16
    EXPECT_EQ(dump->columns.size(), c.columns);
    EXPECT_EQ(dump->rows.size(), c.rows);
    EXPECT_TRUE(dump->trailer);
    if (c.columns == 19 && !dump->rows.empty()) {
      // The classic format keeps LOB data out of the row records: the first
      // row's in-row CLOB and BLOB are NULL there, its RAW is not.
      EXPECT_TRUE(dump->rows[0].at(15).has_value());
      EXPECT_FALSE(dump->rows[0].at(16).has_value());
      EXPECT_FALSE(dump->rows[0].at(17).has_value());
    }
  }
}

// One reading thread or several: the same file, byte for byte.
TEST_F(CliDump, AnyNumberOfJobsWritesTheSameFile) {
  std::string first;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const fs::path folder = dir_ / (std::string("jobs-") + jobs);
    fs::create_directories(folder);
    std::string out;
    ASSERT_EQ(RunCommand(Dump("HR.BIG_ROWS --jobs " + std::string(jobs) + " --dir " +
                              Quote(folder.string())),
                         out),
              0);
    const auto bytes = dump_test::ReadWholeFile((folder / "BIG_ROWS.dmp").string());
    const std::string file(bytes.begin(), bytes.end());
    if (first.empty()) {
      std::string error;
      const auto dump = dump_test::ParseDump(bytes, error);
      ASSERT_TRUE(dump) << error;
      EXPECT_EQ(dump->rows.size(), 12000u);
      first = file;
    } else {
      EXPECT_TRUE(file == first);
    }
  }
  std::string out;
  EXPECT_EQ(RunCommand(Dump("HR.BIG_ROWS --jobs 0 --dir " + Quote(dir_.string())), out), 2);
}

// A wrong KESTREL_CHARSET_KEY is told on stderr; the dump is still written,
// with character-set IDs 0.
TEST_F(CliDump, WrongCharsetKeyIsToldOnStderr) {
  std::string out;
  const fs::path folder = dir_ / "wrong-key";
  fs::create_directories(folder);
  ASSERT_EQ(RunCommand("(KESTREL_CHARSET_KEY=Other " + Dump("SCOTT.EMP --dir " + Quote(folder.string())) +
                           " 2>&1)",
                       out),
            0);
  EXPECT_NE(out.find("kestrel-cli: warning: character-set file"), std::string::npos) << out;
  EXPECT_NE(out.find("KESTREL_CHARSET_KEY"), std::string::npos) << out;
  std::string error;
  const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile((folder / "EMP.dmp").string()), error);
  ASSERT_TRUE(dump) << error;
  EXPECT_EQ(dump->databaseCharsetId, 0);
}

TEST_F(CliDump, FailuresAndMisuse) {
  std::string out;
  const std::string folder = " --dir " + Quote((dir_ / "out").string());
  EXPECT_EQ(RunCommand(Dump("SCOTT.NOSUCH" + folder), out), 1);
  EXPECT_EQ(RunCommand(Dump("SCOTT.EMP --dir " + Quote((dir_ / "missing").string())), out), 1);
  EXPECT_EQ(RunCommand(Dump("SCOTT.EMP"), out), 2);
  EXPECT_EQ(RunCommand(Dump("EMP" + folder), out), 2);
}

}  // namespace

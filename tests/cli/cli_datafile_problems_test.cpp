// kestrel-cli over datafiles that are damaged or named wrongly, run as a user
// would: a user datafile whose block 1 is wiped is still read whole, one file
// named twice is refused instead of read twice, and a FIFO named as the
// SYSTEM datafile is refused at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "oragen/file_surgery.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;

constexpr const char* kOpenError =
    "file open error,be sure not used by ORACLESERVER or other application";

class CliDatafileProblems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kestrel-cli-problems-" + std::to_string(::getpid()));
    const CommandRun made = kestrel::cli_test::WriteSampleInto(dir_, ORAGEN_PATH);
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string path(const std::string& name) { return (dir_ / name).string(); }
  // The command with a time limit, so a datafile that makes it wait fails the
  // test instead of hanging it.
  static CommandRun cli(const std::string& arguments) {
    return RunCommand("timeout 60 " + std::string(KESTREL_CLI_PATH) + " " + arguments,
                      dir_ / "stderr.txt");
  }
  static std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  static inline fs::path dir_;
};

TEST_F(CliDatafileProblems, AUserDatafileWithoutBlockOneIsReadWhole) {
  // users02.dbf (file 5, manually managed) holds HR.BIG_ROWS, 12 000 rows.
  const std::string wiped = path("wiped/users02.dbf");
  fs::create_directories(dir_ / "wiped");
  fs::copy_file(path("users02.dbf"), wiped, fs::copy_options::overwrite_existing);
  oragen::ZeroFileBlock(wiped, 8192, 1);
  const std::string files = "--system " + Quote(path("system01.dbf")) + " --user " +
                            Quote(path("users01.dbf")) + " --user " + Quote(wiped);
  for (const char* mode : {"", " --full-scan"}) {
    SCOPED_TRACE(mode[0] ? mode : "segment headers");
    const CommandRun info = cli("info " + files + mode);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("\n2\t5\t"), std::string::npos) << info.out;

    const CommandRun rows = cli("rows " + files + mode + " HR.BIG_ROWS --all");
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    EXPECT_EQ(LineCount(rows.out), 1u + 12000u);  // the header line and every row
  }
}

TEST_F(CliDatafileProblems, OneFileNamedTwiceIsRefusedNotReadTwice) {
  const std::string users01 = path("users01.dbf");
  const std::string link = path("users01-link.dbf");
  fs::remove(link);
  fs::create_symlink(users01, link);
  struct Case {
    const char* name;
    std::string second;
    std::string message;
  };
  const Case cases[] = {
      {"the same path", users01,
       kOpenError + users01 + ": the same file as " + users01 + ", which is already open"},
      {"a symbolic link", link,
       kOpenError + link + ": the same file as " + users01 + ", which is already open"},
  };
  for (const char* mode : {"", " --full-scan"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode[0] ? mode : " segment headers"));
      const CommandRun run =
          cli("rows --system " + Quote(path("system01.dbf")) + " --user " + Quote(users01) +
              " --user " + Quote(c.second) + mode + " SCOTT.EMP");
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
  }
}

TEST_F(CliDatafileProblems, AFifoNamedAsTheSystemDatafileIsRefusedAtOnce) {
  const std::string fifo = path("pipe.dbf");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const CommandRun run = cli("info --system " + Quote(fifo));
  EXPECT_EQ(run.exitCode, 1);  // 124 would be the time limit
  EXPECT_NE(run.err.find(kOpenError + fifo + ": not a regular file (a FIFO)"), std::string::npos)
      << run.err;
}

}  // namespace

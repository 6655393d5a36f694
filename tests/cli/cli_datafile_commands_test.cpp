// kestrel-cli info and extents, run as a user would, on datafile sets made by
// the builder in every block size and both byte orders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "command_runner.h"

namespace {

namespace fs = std::filesystem;

using kestrel::cli_test::CommandRun;
using kestrel::cli_test::Quote;
using kestrel::cli_test::RunCommand;

// Gives each test its own folder in the temp directory, named from the process id and the test
// name, so tests and concurrent runs do not share files; every command's standard error goes to a
// file in that folder.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrel-cli-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first means files left by an earlier run with the same process id and test name
    // cannot be taken for this run's output.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments are appended to the command line as they are, so any path in them must already
  // be shell-quoted, as file() does.
  CommandRun cli(const std::string& arguments) {
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }
  std::string file(const std::string& name) const { return Quote((dir_ / name).string()); }
  // Runs the builder's "set" command into the test folder, the same folder whose files setArgs
  // names.
  void makeSet(int blockSize, bool bigEndian) {
    const CommandRun made = RunCommand(std::string(ORAGEN_PATH) + " set " + Quote(dir_.string()) +
                                    " --block-size " + std::to_string(blockSize) +
                                    (bigEndian ? " --big-endian" : ""),
                                dir_ / "oragen.txt");
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  // The info checks expect these three files listed in this order, as indexes 0, 1 and 2 with file
  // numbers 1, 4 and 5.
  std::string setArgs() const {
    return "--system " + file("system01.dbf") + " --user " + file("users01.dbf") + " --user " +
           file("users02.dbf");
  }

  fs::path dir_;
};

// Covers 4 block sizes times 2 byte orders, 8 sets in all. Each set is read by info with and
// without --full-scan, and then by extents.
TEST_F(CliTest, InfoAndExtentsInEveryBlockSizeAndByteOrder) {
  for (int blockSize : {2048, 4096, 8192, 16384}) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::to_string(blockSize) + (bigEndian ? " big-endian" : " little-endian"));
      makeSet(blockSize, bigEndian);
      // The empty mode runs the default reading. The other mode carries its leading space because
      // it is appended directly to the arguments.
      for (const char* mode : {"", " --full-scan"}) {
        SCOPED_TRACE(mode);
        const CommandRun info = cli("info " + setArgs() + mode);
        ASSERT_EQ(info.exitCode, 0) << info.err;
        // The trailing newline keeps a size from matching only the start of a longer one, as
        // "block size: 2048" would inside "block size: 20480".
        EXPECT_NE(info.out.find("block size: " + std::to_string(blockSize) + "\n"),
                  std::string::npos);
        EXPECT_NE(info.out.find(bigEndian ? "byte order: big-endian" : "byte order: little-endian"),
                  std::string::npos);
        EXPECT_NE(info.out.find("datafiles: 3\n"), std::string::npos);
        // index, file#, blocks, assm, path
        EXPECT_TRUE(std::regex_search(info.out, std::regex("\n0\t1\t[0-9]+\t[01]\t.*system01")));
        EXPECT_TRUE(std::regex_search(info.out, std::regex("\n1\t4\t[0-9]+\t[01]\t.*users01")));
        EXPECT_TRUE(std::regex_search(info.out, std::regex("\n2\t5\t[0-9]+\t[01]\t.*users02")));
      }

      // Reads the bootstrap segment header's block number from an info run over the SYSTEM
      // datafile alone, to use as the block argument of extents.
      const CommandRun probe = cli("info --system " + file("system01.dbf"));
      std::smatch header;
      ASSERT_TRUE(std::regex_search(probe.out, header,
                                    std::regex("bootstrap segment header: file 1 block ([0-9]+)")));
      const CommandRun extents = cli("extents --system " + file("system01.dbf") + " 1 " + header[1].str());
      ASSERT_EQ(extents.exitCode, 0) << extents.err;
      // regex_match needs the whole output to be lines of the form "1|n|n|". The + requires at
      // least one line, so empty output fails.
      EXPECT_TRUE(std::regex_match(extents.out, std::regex("(1\\|[0-9]+\\|[0-9]+\\|\n)+")))
          << extents.out;
    }
  }
}

TEST_F(CliTest, FailuresAndUsageHaveTheirExitCodes) {
  makeSet(8192, false);
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    const char* stderrText;
  };
  // Exit code 2 marks misuse that is refused before any datafile is read. Exit code 1 marks a
  // failure while opening or reading the files.
  const Case cases[] = {
      {"no command", "", 2, "usage"},
      {"unknown command", "frobnicate", 2, "unknown command"},
      {"info without --system", "info", 2, "usage"},
      {"unknown option", "info --system x --bogus", 2, "unknown option"},
      {"extents without block", "extents --system " + file("system01.dbf") + " 1", 2, "usage"},
      // 4294967297 would wrap to file 1 in 32 bits.
      {"file number out of range", "extents --system " + file("system01.dbf") + " 4294967297 8",
       2, "FILE#: 1 to 65533"},
      {"file number 0", "extents --system " + file("system01.dbf") + " 0 8", 2, "usage"},
      {"block number out of range", "extents --system " + file("system01.dbf") + " 1 4294967296",
       2, "usage"},
      {"--file-assm file number out of range",
       "extents --system " + file("system01.dbf") + " --file-assm 70000=1 1 8", 2, "--file-assm"},
      {"missing SYSTEM datafile", "info --system " + file("nothere.dbf"), 1,
       "file open error,be sure not used by ORACLESERVER or other application"},
      {"missing user datafile", "info --system " + file("system01.dbf") + " --user " +
                                    file("gone.dbf"),
       1, "gone.dbf"},
      {"extent map in a file that is not open", "extents --system " + file("system01.dbf") +
                                                    " 9 2",
       1, "get table ID9data error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = cli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.stderrText), std::string::npos) << run.err;
    // For cases that exit with 1, no extent row (a line with '|') may reach standard output before
    // the failure. Cases that exit with 2 pass this check trivially.
    EXPECT_TRUE(c.exitCode != 1 || run.out.find('|') == std::string::npos);
  }
}

// A file of 32768 zero bytes, four blocks of 8192, has no block size code the reader accepts, so
// info must stop with exit code 1.
TEST_F(CliTest, UnknownBlockSizeCodeIsReported) {
  const fs::path bad = dir_ / "bad.dbf";
  // The temporary stream is flushed and closed at the end of this statement, before the command
  // opens the file.
  std::ofstream(bad, std::ios::binary) << std::string(8192 * 4, '\0');
  const CommandRun run = cli("info --system " + Quote(bad.string()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("get pagesize error"), std::string::npos);
}

}  // namespace

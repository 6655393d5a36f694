// The oragen command: usage errors, and files the reader accepts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "datafile/segment_header.h"
#include "oragen/cli.h"
#include "oragen/file_surgery.h"

namespace oragen {
namespace {

// Each test gets its own directory from mkdtemp, which is removed with everything in it
// afterwards.
class OragenCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern afterwards holds the name of
    // the created directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "oragen-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // The error_code overload keeps teardown from throwing if removal fails.
    std::filesystem::remove_all(dir_, error);
  }
  // Both streams are cleared first, so each call's output is checked on its own. The tests take
  // the return value as the exit code: 2 for usage errors, 1 for failures and 0 for success.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunCli(args, out_, err_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(OragenCli, WrongUsageExitsTwoWithTheUsageText) {
  // Each list is malformed. Some lack a command, a path or an option's value, or name an unknown
  // command. Others give a block size the tool rejects, a non-numeric count, an extra option, a
  // missing or out-of-range MiB size, or dictionary options the command refuses.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"file"},
      {"file", path("x.dbf")},                          // no block size
      {"file", path("x.dbf"), "--block-size", "1000"},  // not a block size
      {"file", path("x.dbf"), "--block-size", "8192", "--blocks", "ten"},
      {"file", path("x.dbf"), "--block-size"},
      {"set", path("s"), "--extra"},
      {"bench", path("b")},
      {"bench", path("b"), "--size-mib", "0"},
      {"bench", path("b"), "--size-mib", "32001"},
      {"sample", path("s"), "--block-size", "3000"},
      {"dictionary", path("d"), "--objects", "10"},
      {"dictionary", path("d"), "--objects", "10", "--columns", "5"},
  };
  for (const auto& args : cases) {
    // The trace shows only the first argument, so cases with the same command share a label.
    SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err_.str().find("usage:"), std::string::npos);
  }
}

TEST_F(OragenCli, FailureToWriteExitsOne) {
  // The path's parent directories do not exist, so the write fails.
  EXPECT_EQ(run({"file", path("no/such/dir/x.dbf"), "--block-size", "8192"}), 1);
  // This request is well formed, yet the command fails with 1 rather than 2.
  EXPECT_EQ(run({"file", path("x.dbf"), "--block-size", "8192", "--blocks", "5"}), 1);
  // run clears err_ on each call, so this checks only the second call's output.
  EXPECT_EQ(err_.str().find("usage:"), std::string::npos);
}

TEST_F(OragenCli, FileWritesASegmentTheReaderFinds) {
  ASSERT_EQ(run({"file", path("f.dbf"), "--block-size", "4096", "--big-endian", "--file-no", "7",
                 "--blocks", "48", "--assm", "--data-object", "2"}),
            0)
      << err_.str();
  // The file is exactly 48 blocks of 4096 bytes.
  EXPECT_EQ(std::filesystem::file_size(path("f.dbf")), 48u * 4096);
  kestrel::DatafileSet set;
  // The reader opens the file as a system file and takes the block size and byte swapping from it.
  // ProbeFileHeaders then fills in the file number and the ASSM flag.
  ASSERT_EQ(kestrel::OpenSystemFile(set, path("f.dbf")).outcome, kestrel::OpenOutcome::kOk);
  EXPECT_EQ(set.blockSize, 4096);
  EXPECT_TRUE(set.byteSwap);
  kestrel::ProbeFileHeaders(set);
  EXPECT_EQ(set.dataFiles[0].fileNo, 7);
  EXPECT_EQ(set.dataFiles[0].assm, 1);
  // The segment of data object 2 is found as the bootstrap segment header, and its extent map
  // reads with status 0.
  const auto header = kestrel::FindBootstrapSegmentHeader(set);
  ASSERT_TRUE(header.has_value());
  std::vector<std::string> lines;
  EXPECT_EQ(kestrel::ReadSegmentExtents(set, 7, *header, lines), 0);
  EXPECT_FALSE(lines.empty());
}

TEST_F(OragenCli, SetAndBenchWriteTheirFiles) {
  ASSERT_EQ(run({"set", path("s"), "--block-size", "2048", "--big-endian"}), 0) << err_.str();
  for (const char* name : {"system01.dbf", "users01.dbf", "users02.dbf"}) {
    EXPECT_EQ(std::filesystem::file_size(path(std::string("s/") + name)), 64u * 2048) << name;
  }
  ASSERT_EQ(run({"bench", path("b"), "--size-mib", "3"}), 0) << err_.str();
  // Three MiB of data plus 16 blocks of 8192 bytes.
  EXPECT_EQ(std::filesystem::file_size(path("b/bench01.dbf")), (3u << 20) + 16 * 8192);
  EXPECT_TRUE(std::filesystem::exists(path("b/system01.dbf")));
  EXPECT_NE(out_.str().find("bench01.dbf"), std::string::npos);
  // The command's output names the bench file and the table's object.
  EXPECT_NE(out_.str().find("BENCH.T: object "), std::string::npos) << out_.str();
}

TEST_F(OragenCli, SampleAndDictionaryWriteASystemFileWithItsBootstrapHeader) {
  ASSERT_EQ(run({"sample", path("s"), "--block-size", "4096", "--big-endian", "--assm-system"}), 0)
      << err_.str();
  for (const char* name : {"system01.dbf", "users01.dbf", "users02.dbf"}) {
    EXPECT_TRUE(std::filesystem::exists(path(std::string("s/") + name))) << name;
  }
  kestrel::DatafileSet set;
  ASSERT_EQ(kestrel::OpenSystemFile(set, path("s/system01.dbf")).outcome,
            kestrel::OpenOutcome::kOk);
  kestrel::ProbeFileHeaders(set);
  const auto header = kestrel::FindBootstrapSegmentHeader(set);
  ASSERT_TRUE(header.has_value());
  EXPECT_NE(out_.str().find("bootstrap segment header (data object 2) at block " +
                            std::to_string(*header) + " of system01.dbf"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("SCOTT.EMP: object"), std::string::npos);

  // The dictionary command writes only the system file.
  ASSERT_EQ(run({"dictionary", path("d"), "--objects", "50", "--columns", "500"}), 0) << err_.str();
  EXPECT_TRUE(std::filesystem::exists(path("d/system01.dbf")));
  EXPECT_FALSE(std::filesystem::exists(path("d/users01.dbf")));
}

TEST_F(OragenCli, SampleWith32KBlocksCarriesTheirSizeCode) {
  ASSERT_EQ(run({"sample", path("s"), "--block-size", "32768", "--big-endian"}), 0) << err_.str();
  for (const char* name : {"system01.dbf", "users01.dbf", "users02.dbf"}) {
    SCOPED_TRACE(name);
    const std::string file = path(std::string("s/") + name);
    EXPECT_EQ(FileSize(file) % 32768, 0u);
    // Byte 1 of blocks 0 and 1 holds the size code, the same 0xE2 the image tests expect for 32K.
    EXPECT_EQ(ReadFileBytes(file, 1, 1), std::vector<std::uint8_t>{0xE2});          // block 0
    EXPECT_EQ(ReadFileBytes(file, 32768 + 1, 1), std::vector<std::uint8_t>{0xE2});  // block 1
  }
}

}  // namespace
}  // namespace oragen

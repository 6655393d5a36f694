// The opening steps of a run: block size and byte order from the SYSTEM
// datafile's first 512 bytes, its block count, and opening the user files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "datafile_fixture.h"
#include "oragen/datafile_image.h"
#include "oragen/file_surgery.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using datafile_test::WriteImage;

TEST(OpenSystemFile, DetectsBlockSizeAndByteOrderForEveryFormat) {
  TempDir dir;
  for (const datafile_test::Format& format : datafile_test::AllFormats()) {
    SCOPED_TRACE(datafile_test::FormatName(format));
    oragen::DatafileImage image({format.blockSize, format.bigEndian, 1, 24, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");

    DatafileSet set;
    set.blockSize = 512;  // whatever an earlier run left
    set.byteSwap = !format.bigEndian;
    const OpenResult result = OpenSystemFile(set, path);
    ASSERT_EQ(result.outcome, OpenOutcome::kOk) << result.detail;
    EXPECT_EQ(set.blockSize, static_cast<std::int32_t>(format.blockSize));
    EXPECT_EQ(set.byteSwap, format.bigEndian);
    ASSERT_EQ(set.dataFiles.size(), 1u);
    EXPECT_TRUE(set.dataFiles[0].stream.isOpen());
    EXPECT_EQ(set.dataFiles[0].blockCount, 24);
    EXPECT_EQ(set.dataFiles[0].assm, 0);
  }
}

TEST(OpenSystemFile, AnyNonZeroByteOrderMarkerMeansBigEndian) {
  TempDir dir;
  oragen::DatafileImage image({8192, false, 1, 8, false});
  const std::string path = WriteImage(dir, image, "system01.dbf");
  oragen::SetFileBytes(path, 4, std::vector<std::uint8_t>{0x80});
  DatafileSet set;
  ASSERT_EQ(OpenSystemFile(set, path).outcome, OpenOutcome::kOk);
  EXPECT_TRUE(set.byteSwap);
}

TEST(OpenSystemFile, UnknownBlockSizeCodeStopsTheRun) {
  TempDir dir;
  for (const std::uint8_t code : {0x00, 0xA0, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(code));
    oragen::DatafileImage image({8192, false, 1, 8, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");
    oragen::SetFileBytes(path, 1, std::vector<std::uint8_t>{code});
    DatafileSet set;
    const OpenResult result = OpenSystemFile(set, path);
    EXPECT_EQ(result.outcome, OpenOutcome::kBadBlockSize);
    EXPECT_EQ(result.failedPath, path);
  }
}

TEST(OpenSystemFile, HeaderShorterThan512BytesKeeps8192) {
  TempDir dir;
  struct Case {
    const char* name;
    std::size_t size;
    std::int32_t blockSize;
    bool byteSwap;
  };
  // Every file carries the 2K code and a big-endian marker. The code counts
  // only when all 512 bytes arrive; the marker whenever byte 4 itself arrived.
  const Case cases[] = {{"511 bytes", 511, 8192, true},
                        {"5 bytes", 5, 8192, true},
                        {"4 bytes", 4, 8192, false},
                        {"empty", 0, 8192, false},
                        {"exactly 512 bytes", 512, 2048, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oragen::DatafileImage image({2048, true, 1, 4, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");
    oragen::TruncateFile(path, c.size);
    DatafileSet set;
    ASSERT_EQ(OpenSystemFile(set, path).outcome, OpenOutcome::kOk);
    EXPECT_EQ(set.blockSize, c.blockSize);
    EXPECT_EQ(set.byteSwap, c.byteSwap);
    EXPECT_EQ(set.dataFiles[0].blockCount, 0);  // less than half a block
  }
}

TEST(OpenSystemFile, MissingFileOrFolderCannotBeOpened) {
  TempDir dir;
  for (const std::string& path : {dir.file("no-such.dbf"), dir.dir()}) {
    SCOPED_TRACE(path);
    DatafileSet set;
    const OpenResult result = OpenSystemFile(set, path);
    EXPECT_EQ(result.outcome, OpenOutcome::kOpenFailed);
    EXPECT_EQ(result.failedPath, path);
    EXPECT_FALSE(result.detail.empty());
  }
}

TEST(OpenUserFiles, OpensInListOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  oragen::DatafileImage system({8192, false, 1, 8, false});
  oragen::DatafileImage users({8192, false, 4, 8, false});
  const std::string systemPath = WriteImage(dir, system, "system01.dbf");
  const std::string usersPath = WriteImage(dir, users, "users01.dbf");
  const std::string missing = dir.file("users02.dbf");

  DatafileSet set;
  ASSERT_EQ(OpenSystemFile(set, systemPath).outcome, OpenOutcome::kOk);
  const OpenResult result = OpenUserFiles(set, {usersPath, missing, usersPath});
  EXPECT_EQ(result.outcome, OpenOutcome::kOpenFailed);
  EXPECT_EQ(result.failedPath, missing);
  ASSERT_EQ(set.dataFiles.size(), 2u);  // SYSTEM and the one opened before the failure
  EXPECT_EQ(set.dataFiles[1].stream.path(), usersPath);

  // A new run starts from the SYSTEM file alone.
  ASSERT_EQ(OpenSystemFile(set, systemPath).outcome, OpenOutcome::kOk);
  EXPECT_EQ(set.dataFiles.size(), 1u);
  ASSERT_EQ(OpenUserFiles(set, {usersPath, usersPath}).outcome, OpenOutcome::kOk);
  EXPECT_EQ(set.dataFiles.size(), 3u);
}

TEST(ReadBlock, ReadsWholeBlocksAndReportsShortOnes) {
  TempDir dir;
  oragen::DatafileImage image({4096, true, 1, 6, false});
  image.putDataBlock(5, {77});
  image.shortenLastBlock(1000);
  const std::string path = WriteImage(dir, image, "system01.dbf");
  DatafileSet set = datafile_test::OpenFiles(path);
  ASSERT_EQ(set.dataFiles[0].blockCount, 5);  // 5.24 blocks

  std::vector<std::uint8_t> buffer(4096);
  ASSERT_EQ(ReadBlock(set, 0, 1, buffer), 4096u);
  EXPECT_EQ(buffer, image.block(1));
  EXPECT_EQ(ReadBlock(set, 0, 5, buffer), 1000u);
  EXPECT_EQ(ReadBlock(set, 0, 6, buffer), 0u);
  EXPECT_EQ(ReadBlock(set, 0, -1, buffer), 0u);
  EXPECT_EQ(ReadBlock(set, 1, 1, buffer), 0u);  // no such file
  std::vector<std::uint8_t> small(100);
  EXPECT_EQ(ReadBlock(set, 0, 1, small), 0u);  // never writes past a small buffer
}

}  // namespace
}  // namespace kestrel

// The opening steps of a run: block size and byte order from the SYSTEM
// datafile's first 512 bytes, its block count, opening the user files, and
// every file that is refused or only warned about, with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// Each format's SYSTEM image is 24 blocks of its own size. The expected count of 24 therefore
// shows that the count is taken in the detected block size, not in the 512 left in the set
// beforehand.
TEST(OpenSystemFile, DetectsBlockSizeAndByteOrderForEveryFormat) {
  TempDir dir;
  for (const datafile_test::Format& format : datafile_test::AllFormats()) {
    SCOPED_TRACE(datafile_test::FormatName(format));
    oragen::DatafileImage image({format.blockSize, format.bigEndian, 1, 24, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");

    DatafileSet set;
    set.blockSize = 512;  // whatever an earlier run left
    // This is preset to the opposite of the image's byte order, so the check below fails unless
    // the opening overwrites the flag instead of keeping it.
    set.byteSwap = !format.bigEndian;
    const OpenResult result = OpenSystemFile(set, path);
    ASSERT_EQ(result.outcome, OpenOutcome::kOk) << result.detail;
    EXPECT_EQ(set.blockSize, static_cast<std::int32_t>(format.blockSize));
    EXPECT_EQ(set.byteSwap, format.bigEndian);
    ASSERT_EQ(set.dataFiles.size(), 1u);
    EXPECT_TRUE(set.dataFiles[0].stream.isOpen());
    EXPECT_EQ(set.dataFiles[0].blockCount, 24);
    // A freshly opened SYSTEM file starts with assm 0. ProbeFileHeaders, used in the
    // segment-header tests, is what later sets it from the file's blocks.
    EXPECT_EQ(set.dataFiles[0].assm, 0);
  }
}

TEST(OpenSystemFile, AnyNonZeroByteOrderMarkerMeansBigEndian) {
  TempDir dir;
  oragen::DatafileImage image({8192, false, 1, 8, false});
  const std::string path = WriteImage(dir, image, "system01.dbf");
  // Offset 4 holds the byte-order marker in a little-endian image. Writing 0x80 instead of 1 shows
  // that any non-zero value turns byte swapping on, not just one exact value.
  oragen::SetFileBytes(path, 4, std::vector<std::uint8_t>{0x80});
  DatafileSet set;
  ASSERT_EQ(OpenSystemFile(set, path).outcome, OpenOutcome::kOk);
  EXPECT_TRUE(set.byteSwap);
}

TEST(OpenSystemFile, UnknownBlockSizeCodeStopsTheRun) {
  TempDir dir;
  // Three codes outside the accepted set, the zero byte among them, are each written at offset 1
  // of an otherwise valid image. Each must stop the run with kBadBlockSize and name this path.
  for (const std::uint8_t code : {0x00, 0xA0, 0xFF}) {
    // The cast makes the trace print the code as a number instead of as a character.
    SCOPED_TRACE(static_cast<int>(code));
    oragen::DatafileImage image({8192, false, 1, 8, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");
    oragen::SetFileBytes(path, 1, std::vector<std::uint8_t>{code});
    DatafileSet set;
    const OpenResult result = OpenSystemFile(set, path);
    EXPECT_EQ(result.outcome, OpenOutcome::kBadBlockSize);
    EXPECT_EQ(result.failedPath, path);
    char hex[8];
    // This builds the code the way the message spells it, as two upper-case hex digits after 0x,
    // so 160 gives 0xA0. Eight bytes hold the longest such text and its terminator.
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    EXPECT_EQ(FileProblemText(result),
              path + ": not a datafile: unknown block-size code " + hex + " in block 0");
  }
}

TEST(OpenSystemFile, TheCodeOf32KBlocksIsAccepted) {
  TempDir dir;
  // Twelve 8192-byte blocks make 98304 bytes. Once offset 1 carries the 32K code, the same bytes
  // read as exactly 3 blocks of 32768, which is why no partial-block warning is expected.
  oragen::DatafileImage image({8192, true, 1, 12, false});  // 3 blocks of 32 KiB
  const std::string path = WriteImage(dir, image, "system01.dbf");
  oragen::SetFileBytes(path, 1, std::vector<std::uint8_t>{0xE2});
  DatafileSet set;
  const OpenResult result = OpenSystemFile(set, path);
  ASSERT_EQ(result.outcome, OpenOutcome::kOk) << result.detail;
  EXPECT_EQ(set.blockSize, 32768);
  EXPECT_TRUE(set.byteSwap);
  EXPECT_EQ(set.dataFiles[0].blockCount, 3);
  EXPECT_TRUE(result.warnings.empty());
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
                        {"1 byte", 1, 8192, false},
                        {"exactly 512 bytes", 512, 2048, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oragen::DatafileImage image({2048, true, 1, 4, false});
    const std::string path = WriteImage(dir, image, "system01.dbf");
    // Cutting keeps only the first c.size bytes. At 511 the code at offset 1 is present but the
    // header is short of 512, so 8192 stays. At 4 bytes, offset 4 is gone as well, so there is no
    // swap.
    oragen::TruncateFile(path, c.size);
    DatafileSet set;
    const OpenResult result = OpenSystemFile(set, path);
    ASSERT_EQ(result.outcome, OpenOutcome::kOk) << result.detail;
    EXPECT_EQ(set.blockSize, c.blockSize);
    EXPECT_EQ(set.byteSwap, c.byteSwap);
    EXPECT_EQ(set.dataFiles[0].blockCount, 0);  // less than half a block
    // Not a whole block: read all the same, with a warning for the log.
    ASSERT_EQ(result.warnings.size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test. Only the opening "path: length N bytes" is
    // fixed here, and the rest of the warning text is not checked.
    EXPECT_EQ(result.warnings[0].rfind(path + ": length " + std::to_string(c.size) + " bytes", 0),
              0u)
        << result.warnings[0];
  }
}

// What a file problem looks like to the opening steps, for the SYSTEM datafile
// and for a user datafile: refused with a reason (the text after "<path>: "),
// or taken with warnings.
struct ProblemCase {
  const char* name;
  std::string path;
  OpenOutcome systemOutcome;  // kOk: taken
  std::string systemReason;   // or the first warning when taken
  // This is the outcome of OpenUserFiles for the same path after a valid SYSTEM datafile is
  // already in the set. userReason is read the same way as systemReason.
  OpenOutcome userOutcome;
  std::string userReason;
};

// Each path is checked twice. First it is the SYSTEM datafile of an empty set. Then it is the only
// user file behind the real SYSTEM file at systemPath, where a refused file must leave one entry
// and a taken one must add a second.
void ExpectOpening(const ProblemCase& c, const std::string& systemPath) {
  SCOPED_TRACE(c.name);
  auto expect = [&](const OpenResult& result, OpenOutcome outcome, const std::string& reason) {
    EXPECT_EQ(result.outcome, outcome);
    // A refusal is compared through FileProblemText, which puts the path in front. A taken file
    // with a reason must carry that reason as its first warning.
    if (outcome != OpenOutcome::kOk) {
      EXPECT_EQ(FileProblemText(result), c.path + ": " + reason);
    } else if (reason.empty()) {
      // The streamed front() is evaluated only when the expectation fails, which means only when
      // warnings is non-empty, so it never touches an empty vector.
      EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    } else {
      // This ASSERT returns from the lambda only. warnings[0] is therefore never read from an
      // empty list, while ExpectOpening still goes on to the user-file half.
      ASSERT_FALSE(result.warnings.empty());
      EXPECT_EQ(result.warnings[0], c.path + ": " + reason);
    }
  };
  {
    // This set lives in its own scope, so the SYSTEM attempt leaves nothing behind in the set used
    // for the user-file half.
    DatafileSet set;
    expect(OpenSystemFile(set, c.path), c.systemOutcome, c.systemReason);
  }
  DatafileSet set;
  ASSERT_EQ(OpenSystemFile(set, systemPath).outcome, OpenOutcome::kOk);
  const OpenResult users = OpenUserFiles(set, {c.path});
  expect(users, c.userOutcome, c.userReason);
  EXPECT_EQ(set.dataFiles.size(), c.userOutcome == OpenOutcome::kOk ? 2u : 1u);
}

TEST(OpeningSteps, FileProblemsAreRefusedOrWarnedAboutWithTheirReason) {
  TempDir dir;
  const std::string systemPath =
      WriteImage(dir, oragen::DatafileImage({8192, false, 1, 8, false}), "system01.dbf");
  auto makeFile = [&](const std::string& name, std::uint32_t blockSize, std::uint32_t fileNo) {
    return WriteImage(dir, oragen::DatafileImage({blockSize, false, fileNo, 8, false}), name);
  };

  const std::string fifo = dir.file("pipe.dbf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: an open() that waits would hang
  const std::string empty = dir.file("empty.dbf");
  // The file is written as a real datafile and then cut to zero bytes, so emptiness is its only
  // problem.
  oragen::TruncateFile(makeFile("empty.dbf", 8192, 4), 0);
  const std::string text = dir.file("notes.dbf");
  oragen::TruncateFile(makeFile("notes.dbf", 8192, 4), 9000);
  // Overwriting the start with "hello" puts 'e' (0x65) at offset 1, which is the unknown code both
  // cases report. The refusal names that code, not the 9000-byte length.
  oragen::SetFileBytes(text, 0, std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
  // This is a 4096-byte image. It is acceptable on its own as a SYSTEM datafile, but it is refused
  // as a user file because the set's block size is already 8192.
  const std::string small = makeFile("small.dbf", 4096, 4);
  const std::string partial = makeFile("partial.dbf", 8192, 4);
  // 8 * 8192 - 100 is 65436 bytes: 7 whole blocks (57344 bytes) plus the 8092-byte partial block
  // that both warnings name.
  oragen::TruncateFile(partial, 8 * 8192 - 100);
  const std::string blankZero = makeFile("blank0.dbf", 8192, 4);
  // Zeroing block 0 zeroes the code at offset 1. The SYSTEM file is refused for it, while a user
  // file is taken and read with the SYSTEM file's block size.
  oragen::SetFileBytes(blankZero, 0, std::vector<std::uint8_t>(8192, 0));
  const std::string tinyBlank = dir.file("tiny.dbf");
  oragen::TruncateFile(makeFile("tiny.dbf", 8192, 4), 100);
  // These are 100 zero bytes. As SYSTEM, the header is under 512 bytes, so 8192 is kept and only
  // the length warning appears. As a user file, the blank block 0 gives the first warning instead.
  oragen::SetFileBytes(tinyBlank, 0, std::vector<std::uint8_t>(100, 0));

  constexpr auto kOk = OpenOutcome::kOk;
  // The file-system checks refuse with kOpenFailed. A bad block-size code gives kBadBlockSize only
  // for the SYSTEM file; a user file refused for the same reason reports kOpenFailed.
  constexpr auto kRefused = OpenOutcome::kOpenFailed;
  const std::string notWhole = " is not a whole number of 8192-byte blocks; the last ";
  const ProblemCase cases[] = {
      {"missing", dir.file("gone.dbf"), kRefused, "does not exist", kRefused, "does not exist"},
      {"missing folder on the way", dir.file("gone/users01.dbf"), kRefused, "does not exist",
       kRefused, "does not exist"},
      {"a folder", dir.dir(), kRefused, "a folder, not a file", kRefused, "a folder, not a file"},
      {"a FIFO", fifo, kRefused, "not a regular file (a FIFO)", kRefused,
       "not a regular file (a FIFO)"},
      {"a character device", "/dev/null", kRefused, "not a regular file (a character device)",
       kRefused, "not a regular file (a character device)"},
      {"empty", empty, kRefused, "empty (0 bytes)", kRefused, "empty (0 bytes)"},
      {"not a datafile", text, OpenOutcome::kBadBlockSize,
       "not a datafile: unknown block-size code 0x65 in block 0", kRefused,
       "not a datafile: unknown block-size code 0x65 in block 0"},
      {"another block size", small, kOk, "", kRefused,
       "block size 4096 differs from the SYSTEM datafile's block size 8192"},
      {"partial last block", partial, kOk,
       "length 65436 bytes" + notWhole + "8092 bytes are a partial block that is not read", kOk,
       "length 65436 bytes" + notWhole + "8092 bytes are a partial block that is not read"},
      {"blank block 0", blankZero, OpenOutcome::kBadBlockSize,
       "not a datafile: unknown block-size code 0x00 in block 0", kOk,
       "block 0 is blank (all zeros); read with the SYSTEM datafile's block size 8192"},
      {"blank and shorter than a block", tinyBlank, kOk,
       "length 100 bytes" + notWhole + "100 bytes are a partial block that is not read", kOk,
       "block 0 is blank (all zeros); read with the SYSTEM datafile's block size 8192"},
  };
  for (const ProblemCase& c : cases) ExpectOpening(c, systemPath);

  // Permission bits do not stop root, so this case only runs for other users.
  const std::string locked = makeFile("locked.dbf", 8192, 4);
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (::access(locked.c_str(), R_OK) != 0) {
    ExpectOpening(
        {"permission denied", locked, kRefused, "permission denied", kRefused, "permission denied"},
        systemPath);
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
  // The third path, a repeat of the first, is never reached. Opening stops at the missing second
  // path, so the set keeps SYSTEM and only the file opened before the failure.
  const OpenResult result = OpenUserFiles(set, {usersPath, missing, usersPath});
  EXPECT_EQ(result.outcome, OpenOutcome::kOpenFailed);
  EXPECT_EQ(result.failedPath, missing);
  ASSERT_EQ(set.dataFiles.size(), 2u);  // SYSTEM and the one opened before the failure
  EXPECT_EQ(set.dataFiles[1].stream.path(), usersPath);

  // A new run starts from the SYSTEM file alone.
  ASSERT_EQ(OpenSystemFile(set, systemPath).outcome, OpenOutcome::kOk);
  EXPECT_EQ(set.dataFiles.size(), 1u);
  const std::string users2Path = WriteImage(dir, users, "users02.dbf");
  // Entries follow the list order, not names or file numbers: users02 lands at index 1 and users01
  // at index 2.
  ASSERT_EQ(OpenUserFiles(set, {users2Path, usersPath}).outcome, OpenOutcome::kOk);
  ASSERT_EQ(set.dataFiles.size(), 3u);
  EXPECT_EQ(set.dataFiles[1].stream.path(), users2Path);
  EXPECT_EQ(set.dataFiles[2].stream.path(), usersPath);
}

TEST(OpenUserFiles, TheSameFileUnderAnyNameIsRefusedNamingBoth) {
  TempDir dir;
  const std::string systemPath =
      WriteImage(dir, oragen::DatafileImage({8192, false, 1, 8, false}), "system01.dbf");
  const std::string usersPath =
      WriteImage(dir, oragen::DatafileImage({8192, false, 4, 8, false}), "users01.dbf");
  const std::string symlink = dir.file("link.dbf");
  std::filesystem::create_symlink(usersPath, symlink);
  const std::string hardLink = dir.file("hard.dbf");
  std::filesystem::create_hard_link(usersPath, hardLink);
  const std::string systemLink = dir.file("sys-link.dbf");
  std::filesystem::create_symlink(systemPath, systemLink);
  // This is the same file reached through a "." component, so the refusal must depend on the file
  // itself and not on the path text.
  const std::string relative = dir.dir() + "/./users01.dbf";

  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string refused;
    std::string first;  // the earlier name of the same file
  };
  // Each case opens its first path and refuses the second. In the hard-link case the link comes
  // first, so the plain path is refused and the link is named as the open one. A symlink to the
  // SYSTEM file is refused naming the SYSTEM path itself.
  const Case cases[] = {
      {"same path twice", {usersPath, usersPath}, usersPath, usersPath},
      {"path spelt another way", {usersPath, relative}, relative, usersPath},
      {"symbolic link", {usersPath, symlink}, symlink, usersPath},
      {"hard link", {hardLink, usersPath}, usersPath, hardLink},
      {"the SYSTEM datafile again", {usersPath, systemLink}, systemLink, systemPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatafileSet set;
    ASSERT_EQ(OpenSystemFile(set, systemPath).outcome, OpenOutcome::kOk);
    const OpenResult result = OpenUserFiles(set, c.paths);
    EXPECT_EQ(result.outcome, OpenOutcome::kOpenFailed);
    EXPECT_EQ(FileProblemText(result),
              c.refused + ": the same file as " + c.first + ", which is already open");
    EXPECT_EQ(set.dataFiles.size(), 2u);  // nothing is read twice
  }
}

TEST(ReadBlock, ReadsWholeBlocksAndReportsShortOnes) {
  TempDir dir;
  oragen::DatafileImage image({4096, true, 1, 6, false});
  image.putDataBlock(5, {77});
  // Block 5 keeps only 1000 of its 4096 bytes, making the file 5 * 4096 + 1000 = 21480 bytes.
  image.shortenLastBlock(1000);
  const std::string path = WriteImage(dir, image, "system01.dbf");
  DatafileSet set = datafile_test::OpenFiles(path);
  ASSERT_EQ(set.dataFiles[0].blockCount, 5);  // 5.24 blocks

  std::vector<std::uint8_t> buffer(4096);
  ASSERT_EQ(ReadBlock(set, 0, 1, buffer), 4096u);
  EXPECT_EQ(buffer, image.block(1));
  // Block 5 lies past the 5 counted blocks (0 to 4), yet it is still read and returns its 1000
  // bytes instead of 0.
  EXPECT_EQ(ReadBlock(set, 0, 5, buffer), 1000u);
  // A read past the end, a negative block number and an index with no open file all return 0
  // instead of failing.
  EXPECT_EQ(ReadBlock(set, 0, 6, buffer), 0u);
  EXPECT_EQ(ReadBlock(set, 0, -1, buffer), 0u);
  EXPECT_EQ(ReadBlock(set, 1, 1, buffer), 0u);  // no such file
  std::vector<std::uint8_t> small(100);
  // A 100-byte buffer is smaller than one 4096-byte block, so nothing is read at all, not even a
  // 100-byte prefix.
  EXPECT_EQ(ReadBlock(set, 0, 1, small), 0u);  // never writes past a small buffer
}

}  // namespace
}  // namespace kestrel

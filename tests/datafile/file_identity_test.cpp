// Which Oracle file a datafile is: its file number from block 1, or from the
// addresses its other blocks carry when block 1 cannot tell, in both the full
// scan and the segment-header probe; and two open files with one number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"
#include "datafile_fixture.h"
#include "oragen/block_layout.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_sets.h"

namespace kestrel {
namespace {

using datafile_test::Format;
using datafile_test::FormatName;
using datafile_test::OpenFiles;
using datafile_test::TempDir;

// What one way of reading dataFiles[1] found: the file number it set, the notes it returned and
// whether it marked the file bigfile. Identify fills one entry from the full scan and one from the
// probe, and each case checks both against the same expectations.
struct Identity {
  std::int32_t fileNo;
  DatafileNotes notes;
  bool bigfile = false;
};

// The file number and notes of dataFiles[1] from a full scan, then from the probe.
std::vector<Identity> Identify(const std::string& systemPath, const std::string& userPath) {
  // Two entries in order: the full scan's, then the probe's.
  std::vector<Identity> found;
  {
    // This set lives only inside the braces, so nothing the full scan leaves behind can reach the
    // probe's set below.
    DatafileSet set = OpenFiles(systemPath, {userPath});
    (void)ScanBlockMap(set, 0, true, {}, {});
    // The SYSTEM file is scanned first, then the user file. The 0 is only a placeholder: the scan
    // writes the number into dataFiles[1], and it is copied back on the next line.
    found.push_back({0, ScanBlockMap(set, 1, false, {}, {})});
    found.back().fileNo = set.dataFiles[1].fileNo;
    found.back().bigfile = set.dataFiles[1].bigfile;
  }
  DatafileSet set = OpenFiles(systemPath, {userPath});
  // A stale 99 is planted so the probe must overwrite the number itself. A case expecting 0 would
  // fail if the probe left an earlier value in place.
  set.dataFiles[1].fileNo = 99;  // whatever an earlier run left
  // The probe runs on a fresh set with no ScanBlockMap before it, so its number and notes come
  // from its own reads alone.
  found.push_back({0, ProbeFileHeaders(set)});
  found.back().fileNo = set.dataFiles[1].fileNo;
  found.back().bigfile = set.dataFiles[1].bigfile;
  return found;
}

TEST(FileIdentity, BlockOneOrElseTheMostSelfAddressedBlocksGiveTheFileNumber) {
  struct Case {
    const char* name;
    // Damage to users02.dbf (file 5): path, block size, byte order.
    std::function<void(const std::string&, std::uint32_t, oragen::Endian)> damage;
    std::int32_t fileNo;
    const char* note;  // a part of the one note expected, or nullptr for none
  };
  // Blanking needs no byte order, so this helper takes none.
  auto zeroBlock = [](const std::string& path, std::uint32_t blockSize, std::uint32_t n) {
    oragen::ZeroFileBlock(path, blockSize, n);
  };
  // Writes the address at byte 4 of block n, which is offset 2052 for block 1 of a 2048-byte file.
  // It then recomputes the checksum, so the block is read as valid and its new address is
  // believed.
  auto setRdba = [](const std::string& path, std::uint32_t blockSize, oragen::Endian endian,
                    std::uint32_t n, std::uint32_t rdba) {
    oragen::SetFileU32(path, std::uint64_t{n} * blockSize + 4, rdba, endian);
    oragen::FixFileBlockChecksum(path, blockSize, n);
  };
  using oragen::layout::Rdba;
  // Each case gives the number and note that both the scan and the probe must produce for
  // users02.dbf.
  const Case cases[] = {
      {"block 1 intact", [](auto&&...) {}, 5, nullptr},
      {"block 1 zeroed",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian) { zeroBlock(p, bs, 1); }, 5,
       "block 1 is blank (its address 0x00000000 has file number 0); file number 5 taken from"},
      {"block 1 with file number 0",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian e) {
         // An address with file number 0 counts as blank, just as a zeroed block does.
         setRdba(p, bs, e, 1, Rdba(0, 1));
       },
       5, "block 1 is blank"},
      {"block 1 naming another block",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian e) {
         // Block 1 names block 9 of its own file, so it is not trusted. The number still comes
         // from the other blocks, and the note quotes the stray address.
         setRdba(p, bs, e, 1, Rdba(5, 9));
       },
       5, "block 1 carries the address 0x01400009, not its own; file number 5"},
      {"block 1 of another file decides",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian e) {
         // A well-formed block-1 address of file 9 is accepted as it stands, with no note, even
         // though the other blocks say 5.
         setRdba(p, bs, e, 1, Rdba(9, 1));
       },
       9, nullptr},
      {"a few blocks of another file",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian e) {
         zeroBlock(p, bs, 1);
         // Three blocks claim file 9, but the blocks still carrying their own file-5 addresses
         // outnumber them.
         for (std::uint32_t n : {9u, 10u, 11u}) setRdba(p, bs, e, n, Rdba(9, n));
       },
       5, "file number 5 taken from"},
      {"many blocks at addresses not their own",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian e) {
         zeroBlock(p, bs, 1);
         // Thirty blocks all carry one address that matches none of their own block numbers. They
         // are not self-addressed, so the remaining blocks still give 5.
         for (std::uint32_t n = 34; n < 64; ++n) setRdba(p, bs, e, n, Rdba(7, 3));
       },
       5, "file number 5 taken from"},
      {"nothing but blank blocks",
       [&](const std::string& p, std::uint32_t bs, oragen::Endian) {
         // Once blocks 1 to 63 are blank, no block is self-addressed and the number stays 0.
         for (std::uint32_t n = 1; n < 64; ++n) zeroBlock(p, bs, n);
       },
       0,
       "block 1 is blank (its address 0x00000000 has file number 0) and no other block "
       "carries its own address; the file number stays unknown (0)"},
      {"cut inside block 1",
       [](const std::string& p, std::uint32_t bs, oragen::Endian) {
         // At 2048 bytes this cuts at 2048 + 1228 = 3276 bytes, so block 1 is incomplete and no
         // later block exists.
         oragen::TruncateFile(p, bs + bs * 6 / 10);
       },
       0, "block 1 cannot be read in full and no other block carries its own address"},
  };
  // A small little-endian format and a large big-endian one, so offsets and byte order both vary.
  for (const Format& format : {Format{2048, false}, Format{8192, true}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(FormatName(format) + ", " + c.name);
      TempDir dir;
      const auto paths =
          oragen::MakeSmallSet(format.blockSize, format.bigEndian, false).files.writeTo(dir.dir());
      c.damage(paths[2], format.blockSize,
               format.bigEndian ? oragen::Endian::kBig : oragen::Endian::kLittle);
      for (const Identity& identity : Identify(paths[0], paths[2])) {
        EXPECT_EQ(identity.fileNo, c.fileNo);
        if (!c.note) {
          EXPECT_TRUE(identity.notes.empty()) << identity.notes.front();
          continue;
        }
        ASSERT_EQ(identity.notes.size(), 1u);
        // rfind at position 0 returns 0 only when the note begins with the file's path and ": ".
        EXPECT_EQ(identity.notes[0].rfind(paths[2] + ": ", 0), 0u) << identity.notes[0];
        EXPECT_NE(identity.notes[0].find(c.note), std::string::npos) << identity.notes[0];
      }
    }
  }
}

// A bigfile tablespace's file: every block carries its plain block number as
// its address, block 1 the address 1. Its number stays 0 for the dictionary to
// give; block 1 alone never makes a smallfile file bigfile (the table above).
TEST(FileIdentity, ABigfileTablespacesFileIsKnownByItsPlainAddresses) {
  struct Case {
    const char* name;
    bool zeroBlockOne;
    const char* note;  // a part of the one note expected, or nullptr for none
  };
  const Case cases[] = {
      {"block 1 intact", false, nullptr},
      {"block 1 zeroed", true, "blocks carry their block number as their whole address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string systemPath = datafile_test::WriteImage(
        dir, oragen::DatafileImage({2048, false, 1, 8, false}), "system01.dbf");
    oragen::DatafileImage user({2048, false, 7, 64, false, true});
    user.fillDataBlocks(8, 40, {70001});
    const std::string userPath = datafile_test::WriteImage(dir, user, "big01.dbf");
    // With block 1 gone, only the other blocks' plain block-number addresses are left to show that
    // the file is bigfile, and that inference is what the note reports.
    if (c.zeroBlockOne) oragen::ZeroFileBlock(userPath, 2048, 1);
    for (const Identity& identity : Identify(systemPath, userPath)) {
      // Both reads must mark the file bigfile and leave its number 0.
      EXPECT_TRUE(identity.bigfile);
      EXPECT_EQ(identity.fileNo, 0);
      if (!c.note) {
        EXPECT_TRUE(identity.notes.empty()) << identity.notes.front();
        continue;
      }
      ASSERT_EQ(identity.notes.size(), 1u);
      EXPECT_NE(identity.notes[0].find(c.note), std::string::npos) << identity.notes[0];
    }
  }
}

// The probe reads only a sample of a large file, spread over all of it, so
// evidence that lies only far from the start is still found.
TEST(FileIdentity, TheProbeSamplesTheWholeOfALargeFile) {
  TempDir dir;
  const std::string systemPath = datafile_test::WriteImage(
      dir, oragen::DatafileImage({2048, false, 1, 8, false}), "system01.dbf");
  oragen::DatafileImage user({2048, false, 6, 6000, false});
  user.fillDataBlocks(4000, 2000, {70001});
  const std::string userPath = datafile_test::WriteImage(dir, user, "users06.dbf");
  // Writes 2048 zero bytes at offset 2048, which blanks block 1. The number 6 must then come from
  // blocks the probe samples elsewhere in the file.
  oragen::SetFileBytes(userPath, 2048, std::vector<std::uint8_t>(2048, 0));

  DatafileSet set = OpenFiles(systemPath, {userPath});
  // The probe runs without a full scan, so only its sampling can find the evidence.
  const DatafileNotes notes = ProbeFileHeaders(set);
  EXPECT_EQ(set.dataFiles[1].fileNo, 6);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("file number 6 taken from"), std::string::npos) << notes[0];
}

TEST(RefuseSharedFileNumbers, TheLaterOfTwoFilesWithOneNumberIsRefusedNamingBoth) {
  TempDir dir;
  const auto paths = oragen::MakeSmallSet(4096, false, false).files.writeTo(dir.dir());
  const std::string copy = dir.file("copy-of-users01.dbf");
  std::filesystem::copy_file(paths[1], copy);
  const std::string systemCopy = dir.file("copy-of-system01.dbf");
  std::filesystem::copy_file(paths[0], systemCopy);
  const std::string blank1 = dir.file("blank1.dbf");
  const std::string blank2 = dir.file("blank2.dbf");
  // Cut to 4096 bytes, each copy keeps only block 0, so its file number stays 0. The last case
  // shows that two files with number 0 are not treated as sharing a number.
  for (const std::string& blank : {blank1, blank2}) {
    std::filesystem::copy_file(paths[2], blank);
    oragen::TruncateFile(blank, 4096);  // block 0 only: file number unknown
  }

  struct Case {
    const char* name;
    std::vector<std::string> users;
    std::string refused;  // empty: all are kept
    std::string first;
    std::int32_t fileNo;
  };
  // "refused" is the file expected to be dropped, and "first" is the earlier file that already
  // holds the number. An empty "refused" means every file is kept.
  const Case cases[] = {
      {"distinct numbers", {paths[1], paths[2]}, "", "", 0},
      {"a copy of a user datafile", {paths[1], paths[2], copy}, copy, paths[1], 4},
      {"the copy first", {copy, paths[2], paths[1]}, paths[1], copy, 4},
      {"a copy of the SYSTEM datafile", {paths[1], systemCopy, paths[2]}, systemCopy, paths[0], 1},
      {"two files with no number", {blank1, paths[1], blank2}, "", "", 0},
  };
  // Every case runs once after a full scan and once after the probe, since either one sets the
  // file numbers.
  for (const bool fullScan : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fullScan ? ", full scan" : ", probe"));
      DatafileSet set = OpenFiles(paths[0], c.users);
      if (fullScan) {
        for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
          (void)ScanBlockMap(set, i, i == 0, {}, {});
        }
      } else {
        (void)ProbeFileHeaders(set);
      }
      const OpenResult result = RefuseSharedFileNumbers(set);
      if (c.refused.empty()) {
        EXPECT_EQ(result.outcome, OpenOutcome::kOk) << result.detail;
        // The SYSTEM file plus each listed user file.
        EXPECT_EQ(set.dataFiles.size(), 1 + c.users.size());
        continue;
      }
      EXPECT_EQ(result.outcome, OpenOutcome::kOpenFailed);
      EXPECT_EQ(FileProblemText(result), c.refused + ": file number " + std::to_string(c.fileNo) +
                                             ", the same as " + c.first);
      // The refused file and those after it are no longer in the set.
      const auto refusedAt = std::find(c.users.begin(), c.users.end(), c.refused);
      // Files after the refused one are dropped as well. In the SYSTEM-copy case the copy sits at
      // index 1, so 1 + 1 = 2 files remain: the SYSTEM file and users01.
      EXPECT_EQ(set.dataFiles.size(), 1 + static_cast<std::size_t>(refusedAt - c.users.begin()));
    }
  }
}

}  // namespace
}  // namespace kestrel

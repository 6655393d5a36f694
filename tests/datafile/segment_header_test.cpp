// Segment-header mode: the probe of the datafiles, the bootstrap segment
// header search and following extent maps through their continuation blocks.
#include "datafile/segment_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
using datafile_test::WriteImage;
using Lines = std::vector<std::string>;

DatafileSet OpenSmallSet(const TempDir& dir, const oragen::SmallSet& small) {
  const std::vector<std::string> paths = small.files.writeTo(dir.dir());
  return OpenFiles(paths[0], {paths[1], paths[2]});
}

TEST(ProbeFileHeaders, ReadsFileNumbersAndTheSystemFilesSpaceManagement) {
  for (const Format& format : datafile_test::AllFormats()) {
    for (const bool systemAssm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (systemAssm ? ", ASSM SYSTEM" : ", MSSM SYSTEM"));
      TempDir dir;
      DatafileSet set =
          OpenSmallSet(dir, oragen::MakeSmallSet(format.blockSize, format.bigEndian, systemAssm));
      ProbeFileHeaders(set);
      EXPECT_EQ(set.dataFiles[0].assm, systemAssm ? 1 : 0);
      const std::int32_t fileNumbers[] = {1, 4, 5};
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set.dataFiles[i].fileNo, fileNumbers[i]);
        EXPECT_EQ(set.dataFiles[i].blockCount, 64);
        if (i > 0) {
          EXPECT_EQ(set.dataFiles[i].assm, 1);  // until the dictionary says otherwise
        }
      }
    }
  }
}

TEST(ProbeFileHeaders, FirstChecksumValidSpaceBlockDecidesSystemAssm) {
  // Blocks 5 and 6 of the SYSTEM file: type and whether the checksum holds.
  struct Block {
    std::uint8_t type;  // 0: left unformatted
    bool valid;
  };
  struct Case {
    const char* name;
    Block at5;
    Block at6;
    std::uint8_t assm;
  };
  const Case cases[] = {
      {"none decides", {6, true}, {0, true}, 1},
      {"segment header", {16, true}, {0, true}, 0},
      {"first-level bitmap", {32, true}, {0, true}, 1},
      {"segment header first", {16, true}, {32, true}, 0},
      {"bitmap first", {32, true}, {16, true}, 1},
      {"damaged header, then bitmap", {16, false}, {32, true}, 1},
      {"damaged bitmap, then header", {32, false}, {16, true}, 0},
      {"ASSM segment header does not decide", {35, true}, {0, true}, 1},
  };
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big" : ", little"));
      TempDir dir;
      oragen::DatafileImage image({4096, bigEndian, 1, 12, false});
      std::uint32_t blockNo = 5;
      for (const Block& block : {c.at5, c.at6}) {
        if (block.type != 0) {
          image.formatBlock(blockNo, block.type);
          if (!block.valid) image.breakChecksum(blockNo);
        }
        ++blockNo;
      }
      DatafileSet set = OpenFiles(WriteImage(dir, image, "system01.dbf"));
      set.dataFiles[0].assm = c.assm == 1 ? 0 : 1;  // the probe must set it either way
      ProbeFileHeaders(set);
      EXPECT_EQ(set.dataFiles[0].assm, c.assm);
    }
  }
}

TEST(ProbeFileHeaders, UserFileWithUnreadableBlockOneKeepsFileNumberZero) {
  TempDir dir;
  oragen::DatafileImage system({8192, true, 1, 8, false});
  oragen::DatafileImage user({8192, true, 4, 8, false});
  const std::string userPath = WriteImage(dir, user, "users01.dbf");
  oragen::TruncateFile(userPath, 8192 + 6000);  // rounds to 2 blocks; block 1 is short
  DatafileSet set = OpenFiles(WriteImage(dir, system, "system01.dbf"), {userPath});
  ProbeFileHeaders(set);
  EXPECT_EQ(set.dataFiles[1].blockCount, 2);
  EXPECT_EQ(set.dataFiles[1].fileNo, 0);
  EXPECT_EQ(set.dataFiles[0].fileNo, 1);
}

TEST(FindBootstrapSegmentHeader, FindsDataObjectTwoWhereTheHeadersTypePutsIt) {
  for (const Format& format : datafile_test::AllFormats()) {
    for (const bool systemAssm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (systemAssm ? ", ASSM SYSTEM" : ", MSSM SYSTEM"));
      TempDir dir;
      const oragen::SmallSet small =
          oragen::MakeSmallSet(format.blockSize, format.bigEndian, systemAssm);
      DatafileSet set = OpenSmallSet(dir, small);
      ProbeFileHeaders(set);
      const auto found = FindBootstrapSegmentHeader(set);
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, small.bootstrap.headerBlock);

      // The offset follows the header's own type, so a wrong flag on the
      // SYSTEM file does not hide it.
      set.dataFiles[0].assm = systemAssm ? 0 : 1;
      EXPECT_EQ(FindBootstrapSegmentHeader(set), small.bootstrap.headerBlock);
    }
  }
}

TEST(FindBootstrapSegmentHeader, OnlySegmentHeadersCount) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big" : "little");
    TempDir dir;
    oragen::DatafileImage image({8192, bigEndian, 1, 40, false});
    image.putSegmentHeader({10, 18, {{1, 10, 4}}});
    image.putExtentMapBlock(12, {oragen::layout::kTypeExtentMap, 2, {{1, 30, 2}}});
    image.putDataBlock(14, {2});
    image.formatBlock(16, 6).u32(100, 2);  // a data block with 2 where the field would be
    const std::string path = WriteImage(dir, image, "system01.dbf");
    {
      DatafileSet set = OpenFiles(path);
      EXPECT_FALSE(FindBootstrapSegmentHeader(set).has_value());
    }
    image.putSegmentHeader({30, 2, {{1, 30, 8}}});  // type 16, map at 92
    // Type 35 comes first, but with 2 where a type-16 map would keep it.
    image.putExtentMapBlock(20, {35, 2, {}});
    WriteImage(dir, image, "system01.dbf");
    EXPECT_EQ(FindBootstrapSegmentHeader(OpenFiles(path)), 30);
    // With 2 where its own type puts the map (264 + 8), it is the one.
    image.formatBlock(20, 35).u32(272, 2);
    WriteImage(dir, image, "system01.dbf");
    EXPECT_EQ(FindBootstrapSegmentHeader(OpenFiles(path)), 20);
  }
}

// A SYSTEM file and two user files, 4 (ASSM or not) and 5 (MSSM), with
// extent maps placed by each case.
struct ThreeFiles {
  ThreeFiles(std::uint32_t blockSize, bool bigEndian, bool assm4)
      : system({blockSize, bigEndian, 1, 8, false}),
        users4({blockSize, bigEndian, 4, 40, assm4}),
        users5({blockSize, bigEndian, 5, 40, false}) {}

  // Writes and opens the files; file numbers from the probe, each user
  // file's assm flag as the dictionary would set it.
  DatafileSet open(const TempDir& dir) const {
    DatafileSet set =
        OpenFiles(WriteImage(dir, system, "system01.dbf"),
                  {WriteImage(dir, users4, "users01.dbf"), WriteImage(dir, users5, "users02.dbf")});
    ProbeFileHeaders(set);
    set.dataFiles[1].assm = users4.design().assm ? 1 : 0;
    set.dataFiles[2].assm = 0;
    return set;
  }

  oragen::DatafileImage system;
  oragen::DatafileImage users4;
  oragen::DatafileImage users5;
};

TEST(ReadSegmentExtents, ListsTheExtentsOfOneBlock) {
  EXPECT_EQ(ExtentLine({4, 1234, 8}), "4|1234|8|");
  for (const Format& format : datafile_test::AllFormats()) {
    for (const bool assm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (assm ? ", ASSM" : ", MSSM"));
      TempDir dir;
      ThreeFiles files(format.blockSize, format.bigEndian, assm);
      files.users4.putSegmentHeader({10, 70001, {{4, 10, 5}, {4, 24, 8}, {5, 3, 1000}}});
      const DatafileSet set = files.open(dir);
      Lines lines;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 10, lines), 0);
      EXPECT_EQ(lines, (Lines{"4|10|5|", "4|24|8|", "5|3|1000|"}));

      std::vector<Extent> extents;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 10, extents), 0);
      ASSERT_EQ(extents.size(), 3u);
      EXPECT_EQ(extents[2].fileNo, 5);
      EXPECT_EQ(extents[2].firstBlock, 3);
      EXPECT_EQ(extents[2].length, 1000u);
    }
  }
}

TEST(ReadSegmentExtents, FollowsContinuationBlocksInOrder) {
  const std::vector<oragen::Extent> five = {
      {4, 10, 8}, {4, 18, 8}, {4, 26, 4}, {5, 8, 16}, {5, 24, 8}};
  const Lines expected = {"4|10|8|", "4|18|8|", "4|26|4|", "5|8|16|", "5|24|8|"};
  for (const bool bigEndian : {false, true}) {
    for (const bool assm : {false, true}) {
      SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (assm ? ", ASSM" : ", MSSM"));
      {  // header with 3 extents, continuation block with 2, same file
        TempDir dir;
        ThreeFiles files(8192, bigEndian, assm);
        oragen::SegmentHeaderLayout header{12, 70001, five, {30}, 3};
        files.users4.putSegmentHeader(header);
        Lines lines;
        EXPECT_EQ(ReadSegmentExtents(files.open(dir), 4, 12, lines), 0);
        EXPECT_EQ(lines, expected);
      }
      {  // the continuation block in the other file, read at that file's offsets
        TempDir dir;
        ThreeFiles files(8192, bigEndian, assm);
        files.users4.putSegmentHeader(
            {12, 70001, {five.begin(), five.begin() + 3}, {}, 0, files.users5.rdba(33)});
        files.users5.putExtentMapBlock(33, {17, 70001, {five.begin() + 3, five.end()}});
        Lines lines;
        EXPECT_EQ(ReadSegmentExtents(files.open(dir), 4, 12, lines), 0);
        EXPECT_EQ(lines, expected);
      }
    }
  }
}

// A segment header's type says how its segment is managed; the file's flag
// (from the dictionary, or a default) can be wrong. The header is read by its
// type and the disagreement noted; a continuation block has no such type and
// follows its file's flag.
TEST(ReadSegmentExtents, ASegmentHeadersOwnTypeBeatsItsFilesFlag) {
  const std::vector<oragen::Extent> five = {
      {4, 10, 8}, {4, 18, 8}, {4, 26, 4}, {5, 8, 16}, {5, 24, 8}};
  const Lines all = {"4|10|8|", "4|18|8|", "4|26|4|", "5|8|16|", "5|24|8|"};
  const Lines headerOnly = {"4|10|8|", "4|18|8|", "4|26|4|"};
  struct Case {
    const char* name;
    bool writtenAssm;  // file 4 as the builder lays it out (type 35 or 16 header)
    std::uint8_t flag4;
    std::uint8_t flag5;  // file 5 holds a continuation block at its MSSM offset
    Lines lines;
    std::vector<std::string> notedBlocks;
  };
  const Case cases[] = {
      {"flags agree, MSSM", false, 0, 0, all, {}},
      {"flags agree, ASSM", true, 1, 0, all, {}},
      {"type 35 header in a file taken as MSSM", true, 0, 0, all, {"users01.dbf: block 12"}},
      {"type 16 header in a file taken as ASSM", false, 1, 0, all, {"users01.dbf: block 12"}},
      {"continuation read at its file's wrong flag", false, 0, 1, headerOnly, {}},
  };
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big" : ", little"));
      TempDir dir;
      ThreeFiles files(4096, bigEndian, c.writtenAssm);
      files.users4.putSegmentHeader(
          {12, 70001, {five.begin(), five.begin() + 3}, {}, 0, files.users5.rdba(33)});
      files.users5.putExtentMapBlock(33, {17, 70001, {five.begin() + 3, five.end()}});
      DatafileSet set = files.open(dir);
      set.dataFiles[1].assm = c.flag4;
      set.dataFiles[2].assm = c.flag5;

      Lines lines;
      DatafileNotes notes;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 12, lines, &notes), 0);
      EXPECT_EQ(lines, c.lines);
      ASSERT_EQ(notes.size(), c.notedBlocks.size());
      for (std::size_t k = 0; k < notes.size(); ++k) {
        EXPECT_NE(notes[k].find(c.notedBlocks[k]), std::string::npos) << notes[k];
        EXPECT_NE(notes[k].find(c.writtenAssm ? "offset 264" : "offset 92"), std::string::npos)
            << notes[k];
      }
      // Without a place for notes the extents are the same.
      std::vector<Extent> extents;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 12, extents), 0);
      EXPECT_EQ(extents.size(), c.lines.size());
    }
  }
}

TEST(ReadSegmentExtents, FailsWhenAMapBlockIsNotInAnOpenFile) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big" : "little");
    TempDir dir;
    ThreeFiles files(4096, bigEndian, false);
    files.users4.putSegmentHeader({12, 70001, {{4, 12, 4}}, {}, 0, oragen::layout::Rdba(9, 3)});
    files.users5.putSegmentHeader({14, 70002, {{5, 14, 4}}, {}, 0, files.users5.rdba(39)});
    files.users5.shortenLastBlock(100);
    const DatafileSet set = files.open(dir);
    struct Case {
      const char* name;
      std::int32_t fileNo;
      std::int64_t blockNo;
      Lines lines;
    };
    const Case cases[] = {
        {"file 9 is not open", 9, 12, {}},
        {"chain leads to file 9", 4, 12, {"4|12|4|"}},
        {"header past the file end", 4, 40, {}},
        {"short continuation block", 5, 14, {"5|14|4|"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Lines lines{"kept"};
      EXPECT_EQ(ReadSegmentExtents(set, c.fileNo, c.blockNo, lines), 1);
      Lines expected{"kept"};
      expected.insert(expected.end(), c.lines.begin(), c.lines.end());
      EXPECT_EQ(lines, expected);
    }
  }
}

TEST(ReadSegmentExtents, StopsWhereDamagedMapsWouldLoopOrOverrun) {
  for (const bool bigEndian : {false, true}) {
    for (const bool assm : {false, true}) {
      SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (assm ? ", ASSM" : ", MSSM"));
      TempDir dir;
      ThreeFiles files(2048, bigEndian, assm);
      // 10 -> 30 -> 10: the chain comes back to the header.
      files.users4.putSegmentHeader(
          {10, 1, {{4, 1, 1}, {4, 2, 2}, {4, 3, 3}}, {30}, 2, files.users4.rdba(10)});
      // 20 names itself as its next block.
      files.users4.putSegmentHeader({20, 2, {{4, 20, 1}}, {}, 0, files.users4.rdba(20)});
      // 25 claims far more extents than a block holds.
      oragen::ExtentMapBlockLayout overfull{0, 3, {{4, 25, 7}, {4, 32, 8}}};
      overfull.storedCount = 0xFFFFFFFF;
      files.users4.putExtentMapBlock(25, overfull);
      const DatafileSet set = files.open(dir);

      Lines cycle;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 10, cycle), 0);
      EXPECT_EQ(cycle, (Lines{"4|1|1|", "4|2|2|", "4|3|3|"}));

      Lines self;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 20, self), 0);
      EXPECT_EQ(self, (Lines{"4|20|1|"}));

      Lines overrun;
      EXPECT_EQ(ReadSegmentExtents(set, 4, 25, overrun), 0);
      const std::size_t base = assm ? 264 : 92;
      EXPECT_EQ(overrun.size(), (2048 - base - 16) / 8);  // every whole entry up to the block end
      ASSERT_GE(overrun.size(), 2u);
      EXPECT_EQ(overrun[0], "4|25|7|");
      EXPECT_EQ(overrun[1], "4|32|8|");
    }
  }
}

}  // namespace
}  // namespace kestrel

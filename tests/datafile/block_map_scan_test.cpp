// Full scan: the block map of builder-made files, the SYSTEM file's ASSM
// detection, short last blocks, and the file-space bitmap's used flags.
#include "datafile/block_map_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/segment_header.h"
#include "datafile_fixture.h"
#include "oragen/block_images.h"
#include "oragen/sample_sets.h"

namespace kestrel {
namespace {

using datafile_test::Format;
using datafile_test::FormatName;
using datafile_test::OpenFiles;
using datafile_test::StoredU32;
using datafile_test::TempDir;
using datafile_test::WriteImage;

// Writes a small set and opens it as a run would (SYSTEM first).
DatafileSet OpenSmallSet(const TempDir& dir, const oragen::SmallSet& small) {
  // The small set writes three files. OpenFiles takes the first as SYSTEM, which gives the file
  // numbers 1, 4 and 5 that the tests expect in this order.
  const std::vector<std::string> paths = small.files.writeTo(dir.dir());
  return OpenFiles(paths[0], {paths[1], paths[2]});
}

void ScanAll(DatafileSet& set, bool markUsed) {
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    // Only index 0 is scanned as SYSTEM. markUsed is the only option set, and the events are
    // empty, so nothing reports progress.
    ScanBlockMap(set, i, i == 0, {markUsed}, {});
  }
}

std::size_t CountMatching(const Trddatafile& file, std::uint32_t dataObject, bool bigEndian,
                          std::uint8_t dataKind, bool onlyUsed = false) {
  // The map keeps the block's bytes as stored, so the object number is laid out in the chosen byte
  // order before it is compared. Asking in the wrong order finds nothing.
  const auto stored = StoredU32(dataObject, bigEndian);
  return static_cast<std::size_t>(
      std::count_if(file.blockMap.begin(), file.blockMap.end(), [&](const Trdblockinfo& entry) {
        // An entry counts when its stored data object and its data kind match. With onlyUsed it
        // must also be marked used.
        return BlockMapEntryMatches(entry, stored, dataKind, onlyUsed);
      }));
}

TEST(ScanBlockMap, SummarisesEveryBlockOfEveryFile) {
  for (const Format& format : datafile_test::AllFormats()) {
    for (const bool systemAssm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (systemAssm ? ", ASSM SYSTEM" : ", MSSM SYSTEM"));
      TempDir dir;
      const oragen::SmallSet small =
          oragen::MakeSmallSet(format.blockSize, format.bigEndian, systemAssm);
      DatafileSet set = OpenSmallSet(dir, small);
      // Progress from all three files lands in one list, and the last value reported must be 100.
      std::vector<int> percents;
      for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
        ScanEvents events;
        events.progress = [&](int percent) { percents.push_back(percent); };
        ScanBlockMap(set, i, i == 0, {}, events);
      }
      ASSERT_FALSE(percents.empty());
      EXPECT_EQ(percents.back(), 100);

      const std::int32_t fileNumbers[] = {1, 4, 5};
      for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
        const Trddatafile& file = set.dataFiles[i];
        const oragen::DatafileImage& image = small.files.file(i).image();
        EXPECT_EQ(file.fileNo, fileNumbers[i]);
        ASSERT_EQ(file.blockCount, 64);
        ASSERT_EQ(file.blockMap.size(), 64u);
        for (std::uint32_t n = 0; n < 64; ++n) {
          const std::vector<std::uint8_t> block = image.block(n);
          const Trdblockinfo& entry = file.blockMap[n];
          // Each entry copies the block's own bytes: the type from byte 0, the data kind from byte
          // 20, the address from bytes 4 to 7 and the data object from bytes 24 to 27.
          ASSERT_EQ(entry.blockType, block[0]) << "file " << i << " block " << n;
          ASSERT_EQ(entry.dataKind, block[20]);
          ASSERT_TRUE(std::equal(entry.rdba.begin(), entry.rdba.end(), block.begin() + 4));
          ASSERT_TRUE(std::equal(entry.dataObj.begin(), entry.dataObj.end(), block.begin() + 24));
          ASSERT_EQ(entry.used, 0);  // no bitmap was applied
        }
      }
      // Only the SYSTEM file's ASSM flag comes from the scan.
      EXPECT_EQ(set.dataFiles[0].assm, systemAssm ? 1 : 0);
      EXPECT_EQ(set.dataFiles[1].assm, 0);  // user files are decided by the dictionary later
      EXPECT_EQ(CountMatching(set.dataFiles[0], 2, format.bigEndian, 1), 4u);
      EXPECT_EQ(CountMatching(set.dataFiles[1], 70001, format.bigEndian, 1), 6u);
      // Object 70002's blocks carry data kind 2, so asking for kind 1 finds none of them.
      EXPECT_EQ(CountMatching(set.dataFiles[1], 70002, format.bigEndian, 2), 2u);
      EXPECT_EQ(CountMatching(set.dataFiles[1], 70002, format.bigEndian, 1), 0u);
      EXPECT_EQ(CountMatching(set.dataFiles[2], 70004, format.bigEndian, 1), 20u);
      EXPECT_EQ(CountMatching(set.dataFiles[2], 70004, !format.bigEndian, 1), 0u);
      // Without markUsed no bitmap sets the used flags, so onlyUsed finds none of object 70004's
      // 20 blocks.
      EXPECT_EQ(CountMatching(set.dataFiles[2], 70004, format.bigEndian, 1, true), 0u);
    }
  }
}

TEST(ScanBlockMap, BitmapsMarkTheUnitsOfAllocatedSegments) {
  for (const Format& format : datafile_test::AllFormats()) {
    SCOPED_TRACE(FormatName(format));
    TempDir dir;
    const oragen::SmallSet small = oragen::MakeSmallSet(format.blockSize, format.bigEndian, false);
    DatafileSet set = OpenSmallSet(dir, small);
    ScanAll(set, true);

    // A unit is 64 KiB of blocks: 32 blocks at 2048 and 8 at 8192.
    const std::uint32_t unit = 65536 / format.blockSize;
    const std::vector<oragen::PlacedSegment> perFile[] = {
        {small.bootstrap, small.systemObjects}, small.users01, small.users02};
    for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
      // The expected flag for each block: blocks below 8 are never marked. From block 8 on, the
      // block's unit is used when any segment placed in that file overlaps it.
      const std::uint32_t start = 8;  // the data area of the small set's files
      for (std::uint32_t n = 0; n < 64; ++n) {
        bool used = false;
        for (const oragen::PlacedSegment& segment : perFile[i]) {
          if (n < start) break;
          // For example, with 8192-byte blocks (unit 8), block 20 gives 8 + (12 / 8) * 8 = 16, so
          // its unit is blocks 16 to 23.
          const std::uint32_t unitFirst = start + (n - start) / unit * unit;
          used = used || (segment.firstBlock < unitFirst + unit && unitFirst < segment.endBlock);
        }
        ASSERT_EQ(set.dataFiles[i].blockMap[n].used, used ? 1 : 0)
            << "file " << i << " block " << n;
      }
    }
    // Once the bitmaps are applied, all 20 blocks of object 70004 count as used.
    EXPECT_EQ(CountMatching(set.dataFiles[2], 70004, format.bigEndian, 1, true), 20u);
  }
}

TEST(ScanBlockMap, SystemAssmComesOnlyFromAChecksumValidFirstLevelBitmap) {
  struct Case {
    const char* name;
    bool isSystem;
    bool validChecksum;
    std::uint8_t expectedAssm;
  };
  // The flag is 1 only for the SYSTEM file whose block 10 is a first-level bitmap with a valid
  // checksum.
  const Case cases[] = {{"SYSTEM, valid", true, true, 1},
                        {"SYSTEM, bad checksum", true, false, 0},
                        {"user file", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    oragen::DatafileImage system({8192, false, 1, 16, false});
    oragen::DatafileImage user({8192, false, 7, 16, false});
    for (oragen::DatafileImage* image : {&system, &user}) {
      image->putFirstLevelBitmap(10, 99);
      // Both files get the same bitmap, so the cases differ only in which file is scanned and in
      // the checksum.
      if (!c.validChecksum) image->breakChecksum(10);
    }
    DatafileSet set = OpenFiles(WriteImage(dir, system, "s.dbf"), {WriteImage(dir, user, "u.dbf")});
    const std::size_t index = c.isSystem ? 0 : 1;
    // The user file starts with assm 1, so its expected 0 shows the scan writes the flag for files
    // other than SYSTEM as well.
    set.dataFiles[index].assm = c.isSystem ? 0 : 1;
    ScanBlockMap(set, index, c.isSystem, {}, {});
    EXPECT_EQ(set.dataFiles[index].assm, c.expectedAssm);
    // The map records the bitmap block's type byte even when its checksum is broken.
    EXPECT_EQ(set.dataFiles[index].blockMap[10].blockType, 32);  // mapped either way
  }
}

TEST(ScanBlockMap, MapCoversFilesBeyond10001Blocks) {
  TempDir dir;
  // 2048-byte blocks, big-endian, file 3, 10050 blocks.
  oragen::DatafileImage image({2048, true, 3, 10050, false});
  image.putDataBlock(10000, {501});
  image.putDataBlock(10049, {501});
  // Two 0xFF bytes make 16 units of 32 blocks, 512 blocks in all, which runs past the map's 10050
  // entries. Only entries up to 10049 can be marked.
  oragen::SpaceBitmapLayout bitmap{9990, {0xFF, 0xFF}};  // 32-block units: 9990..10501
  image.putSpaceBitmap(3, bitmap);
  DatafileSet set = OpenFiles(WriteImage(dir, image, "big.dbf"));
  ScanBlockMap(set, 0, true, {true}, {});

  const Trddatafile& file = set.dataFiles[0];
  ASSERT_EQ(file.blockMap.size(), 10050u);
  EXPECT_EQ(file.fileNo, 3);
  EXPECT_EQ(CountMatching(file, 501, true, 1), 2u);
  EXPECT_EQ(file.blockMap[10049].blockType, 6);
  // 9989 lies just before the bitmap's start block, so it stays unused.
  EXPECT_EQ(file.blockMap[9989].used, 0);
  EXPECT_EQ(file.blockMap[9990].used, 1);
  EXPECT_EQ(file.blockMap[10049].used, 1);
}

TEST(ScanBlockMap, SkipsAShortLastBlock) {
  struct Case {
    const char* name;
    std::uint32_t keepBytes;  // of the last of 16 blocks
    std::int64_t blockCount;
  };
  // At 4096-byte blocks, 15 whole blocks plus 3072 bytes is 15.75 blocks and counts as 16. Plus
  // 1024 bytes it is 15.25 and counts as 15.
  const Case cases[] = {{"three quarters", 3072, 16}, {"a quarter", 1024, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    oragen::DatafileImage image({4096, false, 1, 16, false});
    // Data blocks go at 13, 14 and 15. Block 15 is the short one, so only two of them are ever
    // counted.
    image.putDataBlocks(13, 3, {42});
    image.shortenLastBlock(c.keepBytes);
    DatafileSet set = OpenFiles(WriteImage(dir, image, "s.dbf"));
    ScanBlockMap(set, 0, true, {}, {});
    const Trddatafile& file = set.dataFiles[0];
    ASSERT_EQ(file.blockCount, c.blockCount);
    ASSERT_EQ(file.blockMap.size(), static_cast<std::size_t>(c.blockCount));
    EXPECT_EQ(file.blockMap[14].blockType, 6);
    if (c.blockCount == 16) {
      // With 16 blocks counted the map has an entry 15, but the partial block behind it is not
      // read, so its type stays 0.
      EXPECT_EQ(file.blockMap[15].blockType, 0);  // left as it was
    }
    EXPECT_EQ(CountMatching(file, 42, false, 1), 2u);
  }
}

TEST(ScanBlockMap, AppliesTypeThirtyBlocksOnlyAtBlocks3To127) {
  struct Case {
    std::uint32_t blockNo;
    bool applied;
  };
  // The bitmap sits at the given block, starts at block 130 and sets its first bit. At 8192 bytes
  // per block that marks blocks 130 to 137, but only when the bitmap sits at blocks 3 to 127.
  const Case cases[] = {{2, false}, {3, true}, {127, true}, {128, false}};
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.blockNo) + (bigEndian ? " big" : " little"));
      TempDir dir;
      oragen::DatafileImage image({8192, bigEndian, 1, 200, false});
      image.putSpaceBitmap(c.blockNo, {130, {0x01}});
      DatafileSet set = OpenFiles(WriteImage(dir, image, "s.dbf"));
      ScanBlockMap(set, 0, true, {true}, {});
      for (std::uint32_t n = 130; n < 138; ++n) {
        ASSERT_EQ(set.dataFiles[0].blockMap[n].used, c.applied ? 1 : 0) << n;
      }
    }
  }
}

// 32 KiB blocks (code 0xE2) through every step of the datafile layer: the
// full scan with bitmap units of 2 blocks, the probe, the bootstrap search and
// the extent map.
TEST(ThirtyTwoKilobyteBlocks, EveryStepReadsThem) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big" : "little");
    TempDir dir;
    const oragen::SmallSet small = oragen::MakeSmallSet(32768, bigEndian, false);
    DatafileSet set = OpenSmallSet(dir, small);
    ASSERT_EQ(set.blockSize, 32768);
    ScanAll(set, true);
    const std::int32_t fileNumbers[] = {1, 4, 5};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(set.dataFiles[i].fileNo, fileNumbers[i]);
      EXPECT_EQ(set.dataFiles[i].blockCount, 64);
    }
    EXPECT_EQ(CountMatching(set.dataFiles[2], 70004, bigEndian, 1, true), 20u);
    // Units of 2 blocks from block 8: the last segment's last unit is used,
    // the first unit wholly past it is free.
    const std::uint32_t end = small.users02.back().endBlock;
    EXPECT_EQ(set.dataFiles[2].blockMap[end - 1].used, 1);
    EXPECT_EQ(set.dataFiles[2].blockMap[(end + 1) / 2 * 2].used, 0);

    DatafileSet probed = OpenSmallSet(dir, small);
    EXPECT_TRUE(ProbeFileHeaders(probed).empty());
    EXPECT_EQ(probed.dataFiles[2].fileNo, 5);
    const auto bootstrap = FindBootstrapSegmentHeader(probed);
    ASSERT_EQ(bootstrap, small.bootstrap.headerBlock);
    std::vector<Extent> extents;
    EXPECT_EQ(ReadSegmentExtents(probed, 1, *bootstrap, extents), 0);
    ASSERT_EQ(extents.size(), small.bootstrap.extents.size());
    EXPECT_EQ(extents[0].firstBlock, static_cast<std::int32_t>(small.bootstrap.firstBlock));
  }
}

// ReadSpaceBitmap on hand-made blocks: a map prefilled with 7 shows which
// entries the bitmap wrote.
class ReadSpaceBitmapTest : public ::testing::Test {
 protected:
  // The map is prefilled with 7, so any entry the bitmap wrote shows 0 or 1. The block count and
  // the map size can be set apart.
  static Trddatafile FileWith(std::int64_t blockCount, std::size_t mapSize) {
    Trddatafile file;
    file.blockCount = blockCount;
    file.blockMap.assign(mapSize, Trdblockinfo{});
    for (Trdblockinfo& entry : file.blockMap) entry.used = 7;
    return file;
  }
  // Builds one space-bitmap block with the builder for a 200-block file numbered 1. It has the
  // given start block and bitmap bytes, and the rest of the block is zero.
  static std::vector<std::uint8_t> Bitmap(std::uint32_t blockSize, bool bigEndian,
                                          std::uint32_t start, std::vector<std::uint8_t> bits) {
    const oragen::DatafileLayout design{blockSize, bigEndian, 1, 200, false};
    std::vector<std::uint8_t> block(blockSize);
    oragen::BlockWriter writer(block, design.endian());
    oragen::WriteSpaceBitmap(writer, design, 3, {start, std::move(bits)});
    return block;
  }
};

TEST_F(ReadSpaceBitmapTest, EachBitCoversOneUnitFromTheStartBlock) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big" : "little");
    Trddatafile file = FileWith(1000, 1000);
    const auto block = Bitmap(8192, bigEndian, 128, {0x05});
    // ByteOrderFromSwapFlag turns the big-endian flag into the ByteOrder the reader takes.
    ASSERT_EQ(ReadSpaceBitmap(block, file, 8192, ByteOrderFromSwapFlag(bigEndian)), 0);
    for (std::int64_t n = 0; n < 1000; ++n) {
      int expected = 0;
      if (n < 128) expected = 7;
      // 0x05 sets bits 0 and 2. With units of 8 blocks from block 128, that marks 128 to 135 and
      // 144 to 151. Every other block from 128 on is written as 0, because the later bitmap bytes
      // are zero, and blocks below the start keep their 7.
      if ((n >= 128 && n <= 135) || (n >= 144 && n <= 151)) expected = 1;
      ASSERT_EQ(file.blockMap[n].used, expected) << n;
    }
  }
}

TEST_F(ReadSpaceBitmapTest, UnitIs64KiBOfBlocks) {
  struct Case {
    std::uint32_t blockSize;
    std::int64_t unit;
  };
  for (const Case& c : {Case{2048, 32}, Case{4096, 16}, Case{8192, 8}, Case{16384, 4}}) {
    SCOPED_TRACE(c.blockSize);
    Trddatafile file = FileWith(200, 200);
    // 0x02 sets only bit 1, so exactly blocks unit to 2 * unit - 1 become used.
    const auto block = Bitmap(c.blockSize, false, 0, {0x02});  // second unit only
    ASSERT_EQ(
        ReadSpaceBitmap(block, file, static_cast<std::int32_t>(c.blockSize), ByteOrder::kLittle),
        0);
    EXPECT_EQ(file.blockMap[c.unit - 1].used, 0);
    EXPECT_EQ(file.blockMap[c.unit].used, 1);
    EXPECT_EQ(file.blockMap[2 * c.unit - 1].used, 1);
    EXPECT_EQ(file.blockMap[2 * c.unit].used, 0);
  }
}

TEST_F(ReadSpaceBitmapTest, StartPastTheLastBlockChangesNothing) {
  // A start at or past the 100-block file's end writes nothing. This includes 0xFFFFFFFF, where
  // adding a unit would overflow 32 bits.
  for (const std::uint32_t start : {100u, 101u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(start);
    Trddatafile file = FileWith(100, 100);
    const auto block = Bitmap(8192, true, start, {0xFF});
    EXPECT_EQ(ReadSpaceBitmap(block, file, 8192, ByteOrder::kBig), 0);
    for (const Trdblockinfo& entry : file.blockMap) ASSERT_EQ(entry.used, 7);
  }
  Trddatafile file = FileWith(100, 100);  // start on the last block itself
  // A start on the last block marks only that block and leaves the one before it alone.
  EXPECT_EQ(ReadSpaceBitmap(Bitmap(8192, false, 99, {0x01}), file, 8192, ByteOrder::kLittle), 0);
  EXPECT_EQ(file.blockMap[98].used, 7);
  EXPECT_EQ(file.blockMap[99].used, 1);
}

TEST_F(ReadSpaceBitmapTest, IgnoresBitsPastTheMapAndStopsAtTheBlockEnd) {
  // The file is longer than its map: units past the map are dropped.
  Trddatafile shortMap = FileWith(1000, 140);
  // Two 0xFF bytes from block 128 cover blocks 128 to 255, but the map ends at 139, so only 128 to
  // 139 change.
  EXPECT_EQ(
      ReadSpaceBitmap(Bitmap(8192, false, 128, {0xFF, 0xFF}), shortMap, 8192, ByteOrder::kLittle),
      0);
  EXPECT_EQ(shortMap.blockMap[127].used, 7);
  EXPECT_EQ(shortMap.blockMap[139].used, 1);

  // A full 2K bitmap covers (2048 - 56) * 8 units of 32 blocks; the bytes
  // after the block end are never read, so blocks past that stay as they were.
  const std::int64_t covered = (2048 - 56) * 8 * 32;
  Trddatafile huge = FileWith(covered + 1000, static_cast<std::size_t>(covered + 1000));
  std::vector<std::uint8_t> block(2048, 0xFF);
  // Every byte is 0xFF except the start field at 24, which is zeroed, so the bits cover blocks
  // from 0.
  oragen::BlockWriter(block, oragen::Endian::kLittle).u32(24, 0);
  EXPECT_EQ(ReadSpaceBitmap(block, huge, 2048, ByteOrder::kLittle), 0);
  EXPECT_EQ(huge.blockMap[covered - 1].used, 1);
  EXPECT_EQ(huge.blockMap[covered].used, 7);

  // Too short to hold the start field: the bitmap cannot be applied.
  Trddatafile file = FileWith(100, 100);
  // 27 bytes is one short of the start field at bytes 24 to 27, so the call returns 1 and the map
  // keeps its 7s.
  EXPECT_EQ(ReadSpaceBitmap(std::vector<std::uint8_t>(27, 0), file, 8192, ByteOrder::kLittle), 1);
  EXPECT_EQ(file.blockMap[0].used, 7);
}

}  // namespace
}  // namespace kestrel

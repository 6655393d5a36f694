// Block-size codes, RDBA splitting, byte helpers, block counts, global block
// indexes and the block checksum.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "datafile/block_checks.h"
#include "datafile/datafile_set.h"
#include "datafile/rdba.h"
#include "datafile_fixture.h"
#include "oragen/block_images.h"
#include "oragen/checksum.h"
#include "oragen/datafile_layout.h"

namespace kestrel {
namespace {

TEST(BlockSizeCode, MapsTheFiveCodesAndRejectsEverythingElse) {
  struct Case {
    std::uint8_t code;
    std::int32_t size;
  };
  // The five codes map to 2K through 32K. Codes one away from a valid code, and the others listed,
  // give -1.
  const Case cases[] = {{0x62, 2048},  {0x82, 4096}, {0xA2, 8192}, {0xC2, 16384},
                        {0xE2, 32768}, {0x00, -1},   {0xA1, -1},   {0xA3, -1},
                        {0x42, -1},    {0xE3, -1},   {0x02, -1},   {0xFF, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(BlockSizeFromCode(c.code), c.size);
    if (c.size > 0) {
      // The round trip from size back to code is checked only for the valid sizes.
      EXPECT_EQ(BlockSizeCode(c.size), c.code);
    }
  }
  // Sizes outside the five give code 0 rather than -1, unlike BlockSizeFromCode.
  EXPECT_EQ(BlockSizeCode(1024), 0);
  EXPECT_EQ(BlockSizeCode(65536), 0);
}

TEST(Rdba, SplitsFileAndBlockInEitherByteOrder) {
  struct Case {
    const char* name;
    RdbaBytes stored;
    ByteOrder order;
    std::int32_t file;
    std::int32_t block;
  };
  // The same bytes 00 00 00 01 give file 4 block 0 in little order but file 0 block 1 in big
  // order. All ones gives file 1023 and block 0x3FFFFF, so the file takes the top 10 bits and the
  // block the low 22.
  const Case cases[] = {
      {"file 1 block 1, little", {0x01, 0x00, 0x40, 0x00}, ByteOrder::kLittle, 1, 1},
      {"file 1 block 1, big", {0x00, 0x40, 0x00, 0x01}, ByteOrder::kBig, 1, 1},
      {"top byte little", {0x00, 0x00, 0x00, 0x01}, ByteOrder::kLittle, 4, 0},
      {"same bytes big", {0x00, 0x00, 0x00, 0x01}, ByteOrder::kBig, 0, 1},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF}, ByteOrder::kBig, 1023, 0x3FFFFF},
      {"file 4 block 1234, little", {0xD2, 0x04, 0x00, 0x01}, ByteOrder::kLittle, 4, 1234},
      {"file 4 block 1234, big", {0x01, 0x00, 0x04, 0xD2}, ByteOrder::kBig, 4, 1234},
      {"block bits only", {0xFF, 0xFF, 0x3F, 0x00}, ByteOrder::kLittle, 0, 0x3FFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RdbaFile(c.stored, c.order), c.file);
    EXPECT_EQ(RdbaBlock(c.stored, c.order), c.block);
  }
  // 4 << 22 is 0x01000000, and OR-ing in 1234 (0x4D2) gives 0x010004D2.
  EXPECT_EQ(MakeRdba(4, 1234), 0x010004D2u);
}

TEST(ByteHelpers, SwapBytesReversesInPlace) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  };
  // Reversal covers empty and one-byte spans, and odd lengths keep their middle byte.
  const Case cases[] = {
      {{}, {}},
      {{7}, {7}},
      {{1, 2}, {2, 1}},
      {{1, 2, 3}, {3, 2, 1}},
      {{1, 2, 3, 4}, {4, 3, 2, 1}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> field = c.in;
    SwapBytes(field);
    EXPECT_EQ(field, c.out);
  }
}

TEST(ByteHelpers, CopyBytesCopiesAsStoredAndRefusesRangesOutsideTheBlock) {
  const std::vector<std::uint8_t> block = {10, 11, 12, 13, 14, 15};
  std::array<std::uint8_t, 4> dest{};
  ASSERT_TRUE(CopyBytes(block, dest, 2));
  EXPECT_EQ(dest, (std::array<std::uint8_t, 4>{12, 13, 14, 15}));

  std::array<std::uint8_t, 4> untouched{9, 9, 9, 9};
  // Offset 3 plus 4 bytes reaches byte 7 of a 6-byte block, so the copy is refused. SIZE_MAX - 1
  // plus 4 would wrap, and it is refused too. A refused call leaves dest as it was.
  EXPECT_FALSE(CopyBytes(block, untouched, 3));
  EXPECT_FALSE(CopyBytes(block, untouched, SIZE_MAX - 1));
  EXPECT_EQ(untouched, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
}

TEST(BlockCountFor, RoundsToNearestWithHalvesToEven) {
  struct Case {
    const char* name;
    std::int64_t fileSize;
    std::int64_t blocks;
  };
  constexpr std::int64_t kB = 8192;
  // The fraction rounds to the nearest block, with exact halves going to the even count: 10.5
  // gives 10, 11.5 gives 12, 0.5 gives 0 and 1.5 gives 2. The case above 2 GiB checks 64-bit
  // sizes: 2^33 + 1 bytes gives 2^33 / 8192, which is 1048576 blocks.
  const Case cases[] = {
      {"10.5 blocks", 10 * kB + kB / 2, 10},
      {"11.5 blocks", 11 * kB + kB / 2, 12},
      {"10.6 blocks", 10 * kB + kB * 6 / 10, 11},
      {"10.4 blocks", 10 * kB + kB * 4 / 10, 10},
      {"0.5 blocks", kB / 2, 0},
      {"1.5 blocks", kB + kB / 2, 2},
      {"exact", 64 * kB, 64},
      {"one byte", 1, 0},
      {"empty", 0, 0},
      {"above 2 GiB", (std::int64_t{1} << 33) + 1, (std::int64_t{1} << 33) / kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlockCountFor(c.fileSize, 8192), c.blocks);
  }
  // A zero block size, or a negative file size, gives 0 rather than failing.
  EXPECT_EQ(BlockCountFor(8192, 0), 0);
  EXPECT_EQ(BlockCountFor(-5, 8192), 0);
}

TEST(LocateBlock, WalksTheFilesInOrder) {
  DatafileSet set;
  set.dataFiles.resize(2);
  set.dataFiles[0].blockCount = 100;
  set.dataFiles[1].blockCount = 50;
  struct Case {
    std::int64_t index;
    bool found;
    std::size_t file;
    std::int64_t block;
  };
  // Global indexes 0 to 99 fall in file 0, and 100 to 149 fall in file 1 at index - 100. Index
  // 150, negative indexes and INT64_MAX give nothing.
  const Case cases[] = {{0, true, 0, 0},         {99, true, 0, 99},  {100, true, 1, 0},
                        {149, true, 1, 49},      {150, false, 0, 0}, {-1, false, 0, 0},
                        {INT64_MAX, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const auto location = LocateBlock(set, c.index);
    ASSERT_EQ(location.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(location->fileIndex, c.file);
    EXPECT_EQ(location->blockNo, c.block);
  }

  // A file without blocks in the middle owns no index.
  set.dataFiles.insert(set.dataFiles.begin() + 1, Trddatafile{});
  // With an empty file inserted at position 1, index 100 passes over it into the old second file,
  // which is now at position 2.
  const auto afterEmpty = LocateBlock(set, 100);
  ASSERT_TRUE(afterEmpty.has_value());
  EXPECT_EQ(afterEmpty->fileIndex, 2u);
  EXPECT_EQ(afterEmpty->blockNo, 0);
}

TEST(BlockChecksum, WordsAreTakenAsStoredFirstByteLow) {
  // One non-zero word (stored 34 12) and nothing else: the checksum is that
  // word, and it is stored the same way round at bytes 16-17.
  std::vector<std::uint8_t> block(64, 0);
  block[2] = 0x34;
  block[3] = 0x12;
  EXPECT_EQ(ComputeBlockChecksum(block), 0x1234);
  // Bytes 16 and 17 are still zero here, so the stored checksum does not match the computed
  // 0x1234.
  EXPECT_FALSE(BlockChecksumOk(block));
  block[16] = 0x34;
  block[17] = 0x12;
  EXPECT_TRUE(BlockChecksumOk(block));
  block[16] = 0x12;
  // The same word stored high byte first no longer matches.
  block[17] = 0x34;
  EXPECT_FALSE(BlockChecksumOk(block));
}

TEST(BlockChecksum, AllZeroBlocksPassAndEveryFlippedByteFails) {
  for (const datafile_test::Format& format : datafile_test::AllFormats()) {
    SCOPED_TRACE(datafile_test::FormatName(format));
    std::vector<std::uint8_t> zero(format.blockSize, 0);
    // An all-zero block passes, since its computed and stored checksums are both zero.
    EXPECT_TRUE(BlockChecksumOk(zero));

    // The layout is this format's block size and byte order, file 4, 64 blocks and no ASSM. The
    // block is a data block for object 70001, written by the builder.
    const oragen::DatafileLayout design{format.blockSize, format.bigEndian, 4, 64, false};
    std::vector<std::uint8_t> block(format.blockSize);
    oragen::BlockWriter writer(block, design.endian());
    oragen::WriteDataBlock(writer, design, 17, {70001});
    oragen::FixChecksum(block);
    ASSERT_TRUE(BlockChecksumOk(block));
    // The reader's checksum and the builder's agree on the same bytes.
    EXPECT_EQ(ComputeBlockChecksum(block), oragen::BlockChecksum(block));

    // Every byte of the smallest blocks, a spread of positions in the others.
    const std::size_t step = format.blockSize == 2048 ? 1 : 37;
    for (std::size_t offset = 0; offset < block.size(); offset += step) {
      // The checksum field itself is left out of the flips.
      if (offset == 16 || offset == 17) continue;
      // Each position gets its lowest bit, its top bit and the whole byte flipped, and is restored
      // after each check.
      for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
        block[offset] ^= mask;
        EXPECT_FALSE(BlockChecksumOk(block)) << "offset " << offset << " mask " << int(mask);
        block[offset] ^= mask;
      }
    }
    // With a step of 37 the loop may not land on the final byte, so that byte is flipped on its
    // own.
    block[block.size() - 1] ^= 0x10;  // the tail's last byte as well
    EXPECT_FALSE(BlockChecksumOk(block));
  }
}

TEST(BlockChecksum, AgreesWithTheBuilderOnRandomContent) {
  // A fixed seed gives the same 50 random blocks on every run.
  std::mt19937 random(20240611);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::uint8_t> block(2048);
    for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
    oragen::FixChecksum(block);
    EXPECT_TRUE(BlockChecksumOk(block));
    // After BreakChecksum the stored value no longer matches, and BlockChecksumOk must say so.
    oragen::BreakChecksum(block);
    EXPECT_FALSE(BlockChecksumOk(block));
  }
}

}  // namespace
}  // namespace kestrel

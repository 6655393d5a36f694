// What the builder puts where: header blocks, checksums, extent-map chains,
// bitmaps, segment placement, and the streaming writer with its damage.
#include "oragen/datafile_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "oragen/block_images.h"
#include "oragen/checksum.h"
#include "oragen/file_surgery.h"
#include "oragen/tablespace_file.h"

namespace oragen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes from offset up to offset + count into a new vector, so a field can be compared
// with an expected byte list; the caller keeps offset + count within the block.
Bytes Slice(const Bytes& block, std::size_t offset, std::size_t count) {
  return {block.begin() + static_cast<std::ptrdiff_t>(offset),
          block.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// Reads the 16-bit checksum at bytes 16 and 17 low byte first, so 0x34 then 0x12 gives 0x1234; the
// tests compare it with BlockChecksum for big- and little-endian images alike.
std::uint16_t StoredChecksum(const Bytes& block) {
  return static_cast<std::uint16_t>(block[16] | (block[17] << 8));
}

// Names a file in the system temp directory after the run's random seed and the current test's
// name, plus a suffix; it never creates the file and only removes it at scope end. Two TempFiles
// in one test need distinct suffixes, or they share a path.
class TempFile {
 public:
  explicit TempFile(const std::string& suffix = "")
      : path_((std::filesystem::temp_directory_path() /
               ("oragen-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix))
                  .string()) {}
  ~TempFile() {
    // The error_code overload keeps the destructor from throwing when the test never wrote the
    // file.
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(DatafileImage, HeaderBlocksCarrySizeCodeByteOrderAndFileNumber) {
  struct Case {
    std::uint32_t blockSize;
    bool bigEndian;
    std::uint8_t code;
    Bytes block1Rdba;  // file 5, block 1
  };
  // Each expected address is file 5 shifted left 22 bits plus block 1, 0x01400001, laid out most
  // significant byte first for the big-endian cases and least significant first otherwise; the
  // expected size codes rise by 0x20 with each doubling of the block size.
  const Case cases[] = {{2048, false, 0x62, {0x01, 0x00, 0x40, 0x01}},
                        {4096, true, 0x82, {0x01, 0x40, 0x00, 0x01}},
                        {8192, false, 0xA2, {0x01, 0x00, 0x40, 0x01}},
                        {16384, true, 0xC2, {0x01, 0x40, 0x00, 0x01}},
                        {32768, false, 0xE2, {0x01, 0x00, 0x40, 0x01}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockSize);
    // Across these tests the fields act as block size, big-endian flag, file number, block count
    // and ASSM flag; here it is file 5 of 16 blocks without ASSM.
    const DatafileImage image({c.blockSize, c.bigEndian, 5, 16, false});
    const Bytes block0 = image.block(0);
    ASSERT_EQ(block0.size(), c.blockSize);
    EXPECT_EQ(block0[1], c.code);
    EXPECT_EQ(block0[4], c.bigEndian ? 1 : 0);
    const Bytes block1 = image.block(1);
    EXPECT_EQ(block1[0], 0x0b);
    EXPECT_EQ(block1[1], c.code);
    EXPECT_EQ(Slice(block1, 4, 4), c.block1Rdba);
    EXPECT_EQ(StoredChecksum(block1), BlockChecksum(block1));
    EXPECT_EQ(image.block(7), Bytes(c.blockSize, 0));  // never put: unformatted
  }
  // Each configuration is refused in the constructor: a 1024-byte block size, which has no code in
  // the table above, file number 0, and a file of one block.
  EXPECT_THROW(DatafileImage({1024, false, 1, 16, false}), std::invalid_argument);
  EXPECT_THROW(DatafileImage({8192, false, 0, 16, false}), std::invalid_argument);
  EXPECT_THROW(DatafileImage({8192, false, 1, 1, false}), std::invalid_argument);
}

TEST(DatafileImage, DataBlocksCarryTheirObjectKindAndOwnAddress) {
  // Big-endian file 4 of 32 blocks with ASSM. Its block 20 is addressed as (4 << 22) | 20 =
  // 0x01000014, stored most significant byte first as checked below.
  DatafileImage image({8192, true, 4, 32, true});
  image.putDataBlock(20, {.dataObject = 0x01020304, .dataKind = 2});
  const Bytes block = image.block(20);
  // Byte 0 holds the block type, 6 for data. Byte 20 holds the kind that was passed in, and bytes
  // 24 to 27 hold the data object in the image's byte order.
  EXPECT_EQ(block[0], 6);
  EXPECT_EQ(block[20], 2);
  EXPECT_EQ(Slice(block, 4, 4), (Bytes{0x01, 0x00, 0x00, 0x14}));
  EXPECT_EQ(Slice(block, 24, 4), (Bytes{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(StoredChecksum(block), BlockChecksum(block));
  // Block 32 is one past the last of the 32 blocks.
  EXPECT_THROW(image.putDataBlock(32, {}), std::out_of_range);
}

TEST(DatafileImage, SegmentHeaderSplitsItsExtentsOverTheChain) {
  for (const bool assm : {false, true}) {
    SCOPED_TRACE(assm ? "ASSM" : "MSSM");
    DatafileImage image({4096, false, 4, 64, assm});
    // h is where the extent map starts in a segment header block: 92 without ASSM and 264 with it,
    // the same offsets the 2K BlockSurgery cases use. The extent count is at h, the next map
    // block's address at h+4 and the data object at h+8. Eight-byte entries start at h+16, each an
    // address followed by a length.
    const std::size_t h = assm ? 264 : 92;
    // Five extents, each given as file, first block and length, with three per map block. The
    // header keeps the first three and points to continuation block 40. Block 40 keeps the other
    // two and carries lastNextRdba as its own next address.
    image.putSegmentHeader({.blockNo = 10,
                            .dataObject = 700,
                            .extents = {{4, 11, 1}, {4, 12, 2}, {4, 14, 3}, {4, 17, 4}, {4, 21, 5}},
                            .continuationBlocks = {40},
                            .extentsPerBlock = 3,
                            .lastNextRdba = 0x12345678});
    // read(offset, width) decodes a field in the image's byte order, little-endian here.
    BlockWriter header = image.editBlock(10);
    // The header block's type byte is 35 with ASSM and 16 without; the continuation block's is 17
    // in both cases.
    EXPECT_EQ(header.read(0, 1), assm ? 35u : 16u);
    EXPECT_EQ(header.read(h, 4), 3u);
    EXPECT_EQ(header.read(h + 4, 4), (4u << 22) | 40u);
    EXPECT_EQ(header.read(h + 8, 4), 700u);
    // Entry 2 sits at h + 16 + 2 * 8. It is the third extent, block 14 of file 4, and its length 3
    // lies four bytes further on.
    EXPECT_EQ(header.read(h + 16 + 16, 4), (4u << 22) | 14u);
    EXPECT_EQ(header.read(h + 20 + 16, 4), 3u);
    BlockWriter continuation = image.editBlock(40);
    EXPECT_EQ(continuation.read(0, 1), 17u);
    EXPECT_EQ(continuation.read(h, 4), 2u);
    EXPECT_EQ(continuation.read(h + 4, 4), 0x12345678u);
    // Entry 1 of the continuation block is the fifth extent overall, starting at block 21.
    EXPECT_EQ(continuation.read(h + 16 + 8, 4), (4u << 22) | 21u);

    // One extent more than a single map block holds, with no continuation block listed, cannot be
    // placed and is refused.
    SegmentHeaderLayout tooMany{.blockNo = 12, .dataObject = 1};
    tooMany.extents.assign(ExtentsPerMapBlock(image.design()) + 1, {4, 1, 1});
    EXPECT_THROW(image.putSegmentHeader(tooMany), std::invalid_argument);
  }
}

TEST(SpaceBitmapLayout, MarksEveryUnitASpanTouches) {
  // Bits count allocation units from block 128, lowest bit first in each byte. markUsed takes the
  // block size and a half-open block range. The units below always cover 64 KiB: 8 blocks of 8K,
  // 32 of 2K or 2 of 32K.
  SpaceBitmapLayout bitmap{.startBlock = 128};
  // Blocks 128 to 135 fill unit 0 exactly. If block 136 were included, unit 1 would be set too and
  // the byte would read 0x07.
  bitmap.markUsed(8192, 128, 136);
  // Block 150 falls in unit (150 - 128) / 8 = 2, so 0x01 | 0x04 = 0x05.
  bitmap.markUsed(8192, 150, 151);
  EXPECT_EQ(bitmap.bits, (Bytes{0x05}));
  bitmap.markUsed(8192, 100, 129);  // starts before the bitmap: only unit 0
  EXPECT_EQ(bitmap.bits, (Bytes{0x05}));
  // With 2K blocks, block 128 + 288 is in unit 9, which is bit 1 of a new second byte, so that
  // byte reads 0x02.
  bitmap.markUsed(2048, 128 + 32 * 9, 128 + 32 * 9 + 1);
  EXPECT_EQ(bitmap.bits, (Bytes{0x05, 0x02}));
  // Block 148 falls in unit 10, which is bit 2 of byte 1, so the byte becomes 0x02 | 0x04 = 0x06.
  bitmap.markUsed(32768, 128 + 2 * 10, 128 + 2 * 10 + 1);  // 32K blocks: 2-block units
  EXPECT_EQ(bitmap.bits, (Bytes{0x05, 0x06}));
}

TEST(TablespaceFile, PlacesSegmentsBackToBackAndKeepsTheBitmap) {
  // Little-endian file 7 of 128 blocks with ASSM. Its first segment starts at block 8.
  TablespaceFile file({2048, false, 7, 128, true});
  const PlacedSegment first =
      file.addSegment({.dataObject = 50, .dataBlocks = 6, .extentBlocks = 8});
  // The first extent, blocks 8 to 15, opens with two bitmap blocks and the header at 10. The six
  // data blocks, 11 to 16, spill one block into a second extent, blocks 16 to 23, so the segment
  // ends at 24.
  EXPECT_EQ(first.firstBlock, 8u);
  EXPECT_EQ(first.headerBlock, 10u);  // after two bitmap blocks
  EXPECT_EQ(first.firstDataBlock, 11u);
  EXPECT_EQ(first.endBlock, 24u);
  ASSERT_EQ(first.extents.size(), 2u);
  EXPECT_EQ(first.extents[1].firstBlock, 16u);
  const PlacedSegment second =
      file.addSegment({.dataObject = 51, .dataBlocks = 100, .extentBlocks = 16});
  // The second segment follows directly at 24. Its 100 data blocks in 16-block extents would run
  // past block 128.
  EXPECT_EQ(second.firstBlock, 24u);
  EXPECT_EQ(second.endBlock, 128u) << "the last extent is cut at the end of the file";
  // The block types are 32 at the first bitmap block and 6 at a data block. Block 20 is 0 because
  // it lies in the second extent, past the last data block.
  EXPECT_EQ(file.image().block(8)[0], 32);
  EXPECT_EQ(file.image().block(13)[0], 6);
  EXPECT_EQ(file.image().block(20)[0], 0);  // allocated, never formatted
  // A further segment, given only its data object, is refused.
  EXPECT_THROW(file.addSegment({.dataObject = 52}), std::invalid_argument);

  // Block 3 holds the file's space bitmap, type 30. Its bits start at byte 56 and count 32-block
  // units from block 8. Blocks 8 to 127 touch units 0 to 3, hence 0x0F.
  const Bytes bitmap = file.image().block(3);
  EXPECT_EQ(bitmap[0], 30);
  EXPECT_EQ(bitmap[56], 0x0F);  // 32-block units from block 8: all of 8..135
}

TEST(TablespaceFile, LargeDataAreasContinueInFurtherBitmapBlocks) {
  // Big-endian 2K file 9 of 1.2 million blocks without ASSM. The extra argument, 128, is the first
  // block the bitmaps count from, as the offset-24 field checked below shows.
  TablespaceFile file({2048, true, 9, 1200000, false}, 128);
  file.addSegment(
      {.dataObject = 9, .dataBlocks = 1100000, .extentBlocks = 8192, .streamDataBlocks = true});
  // Blocks that one bitmap block covers: its bitmap bytes, times 8 bits, times 32 blocks per unit
  // at 2K.
  const std::uint32_t perBlock = BitmapBytesPerBlock(file.design()) * 8 * 32;
  for (std::uint32_t n = 3; n <= 5; ++n) {
    BlockWriter bitmap = file.image().editBlock(n);
    EXPECT_EQ(bitmap.read(0, 1), 30u);
    // Each bitmap block records at byte 24 the first block it covers, so block n starts where
    // block n - 1 stops.
    EXPECT_EQ(bitmap.read(24, 4), 128 + (n - 3) * perBlock);
  }
  EXPECT_FALSE(file.image().hasExplicitBlock(6));
  EXPECT_EQ(file.image().block(600000)[0], 6);  // generated on the fly
}

TEST(DatafileImage, WriteToStreamsGeneratedBlocksAndCutsOrPadsTheFile) {
  TempFile file;
  DatafileImage image({4096, false, 3, 40, false});
  // fillDataBlocks(first, count, layout) formats blocks 10 to 29 with data object 11.
  image.fillDataBlocks(10, 20, {.dataObject = 11});
  image.fillDataBlocks(15, 2, {.dataObject = 12});  // later ranges win
  image.putDataBlock(16, {.dataObject = 13});       // explicit blocks win
  // Block 30 gets type 6, and breakChecksum then leaves its stored checksum wrong. The loop below
  // skips the checksum check for that block alone.
  image.formatBlock(30, 6);
  image.breakChecksum(30);
  image.writeTo(file.path());
  ASSERT_EQ(FileSize(file.path()), 40u * 4096);
  for (std::uint32_t n = 0; n < 40; ++n) {
    // Every block in the file, whether stored or generated, must equal what block(n) returns.
    const Bytes block = ReadFileBytes(file.path(), n * 4096ull, 4096);
    ASSERT_EQ(block, image.block(n)) << n;
    if (n != 30) {
      EXPECT_EQ(StoredChecksum(block), BlockChecksum(block)) << n;
    }
  }
  EXPECT_NE(StoredChecksum(image.block(30)), BlockChecksum(image.block(30)));
  // Byte 24 is the low byte of the data object in this little-endian image, which is enough to
  // tell objects 11, 12 and 13 apart.
  const auto objectOf = [&](std::uint32_t n) { return image.block(n)[24]; };
  EXPECT_EQ(objectOf(10), 11);
  EXPECT_EQ(objectOf(15), 12);
  EXPECT_EQ(objectOf(16), 13);
  // Block 29, the last of the first range, keeps object 11, since the later ranges cover only
  // blocks 15 and 16.
  EXPECT_EQ(objectOf(29), 11);

  // Only the first 1000 bytes of the last block are written, so the file falls 4096 - 1000 bytes
  // short of 40 blocks.
  image.shortenLastBlock(1000);
  image.writeTo(file.path());
  EXPECT_EQ(FileSize(file.path()), 39u * 4096 + 1000);
  // setFileSize sets the length outright, here past the 40 blocks. writeTo pads with zeros, so
  // block 40 reads all zero and 5 bytes of block 41 follow.
  image.setFileSize(41 * 4096 + 5);
  image.writeTo(file.path());
  EXPECT_EQ(FileSize(file.path()), 41u * 4096 + 5);
  EXPECT_EQ(ReadFileBytes(file.path(), 40 * 4096, 4096), Bytes(4096, 0));
}

TEST(FileSurgery, EditsBytesAndChecksumsInPlace) {
  TempFile file;
  // Big-endian file 2 of four 2K blocks; block 2 starts at file offset 4096.
  DatafileImage image({2048, true, 2, 4, false});
  image.putDataBlock(2, {.dataObject = 5});
  image.writeTo(file.path());
  const std::uint8_t before = image.block(2)[100];
  // FlipFileByte XORs the byte at an absolute file offset with the mask, so the byte at 100
  // becomes before ^ 0x0F.
  FlipFileByte(file.path(), 2 * 2048 + 100, 0x0F);
  // SetFileU32 writes the data-object field most significant byte first. Neither edit touches the
  // checksum, so it stops matching.
  SetFileU32(file.path(), 2 * 2048 + 24, 0xA0B0C0D0, Endian::kBig);
  Bytes block = ReadFileBytes(file.path(), 2 * 2048, 2048);
  EXPECT_EQ(block[100], before ^ 0x0F);
  EXPECT_EQ(Slice(block, 24, 4), (Bytes{0xA0, 0xB0, 0xC0, 0xD0}));
  EXPECT_NE(StoredChecksum(block), BlockChecksum(block));
  // FixFileBlockChecksum(path, block size, block number) recomputes block 2's checksum and stores
  // it in place.
  FixFileBlockChecksum(file.path(), 2048, 2);
  block = ReadFileBytes(file.path(), 2 * 2048, 2048);
  EXPECT_EQ(StoredChecksum(block), BlockChecksum(block));
  TruncateFile(file.path(), 100);
  EXPECT_EQ(FileSize(file.path()), 100u);
  // Offset 100 is the end of the 100-byte file, so there is no byte there to flip.
  EXPECT_THROW(FlipFileByte(file.path(), 100), std::runtime_error);
}

// Two files of one big-endian set, written afresh for every case: file 4
// (MSSM) with data object 70 in extents of 2 blocks from block 8 (header 8,
// data 9-14), file 6 (ASSM) with data object 80 in extents of 4 (bitmaps 8
// and 9, header 10, data 11-15).
class BlockSurgery : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kBlockSize = 2048;

  // Both files are rebuilt and rewritten on each call, so every case starts from unedited files.
  // MSSM is file 4 and ASSM is file 6, both 48 blocks.
  void writeFiles() {
    TablespaceFile mssm({kBlockSize, true, 4, 48, false});
    mssm.addSegment({.dataObject = 70, .dataBlocks = 6, .extentBlocks = 2});
    TablespaceFile assm({kBlockSize, true, 6, 48, true});
    assm.addSegment({.dataObject = 80, .dataBlocks = 5, .extentBlocks = 4});
    mssm.image().writeTo(mssm_.path());
    assm.image().writeTo(assm_.path());
  }
  Bytes block(const std::string& path, std::uint32_t blockNo) const {
    // The block number is widened to 64 bits before the multiply, so the offset cannot wrap.
    return ReadFileBytes(path, std::uint64_t{blockNo} * kBlockSize, kBlockSize);
  }

  TempFile mssm_;
  // The suffix keeps the two paths apart, since both are named after the same test.
  TempFile assm_{"-assm"};
};

TEST_F(BlockSurgery, EachHelperChangesOnlyItsFieldAndLeavesAValidChecksum) {
  const std::string& mssm = mssm_.path();
  const std::string& assm = assm_.path();
  constexpr Endian kBig = Endian::kBig;
  struct Where {
    const std::string* path;
    std::uint32_t blockNo;
  };
  // Copying into file 4 block 12 rewrites the address to (4 << 22) | 12 = 0x0100000C, taking the
  // file number from the target's file header. MSSM extent 3's length sits at 92 + 20 + 3 * 8 =
  // 136, and 1000 is 0x03E8. ASSM extent 1's length sits at 264 + 20 + 8 = 292.
  struct Case {
    const char* name;
    std::function<void()> apply;
    Where changed;
    Where reference;     // the changed block before the change, or the block copied over it
    std::size_t offset;  // the only bytes besides the checksum that should differ
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {"zero the file header", [&] { ZeroFileBlock(mssm, kBlockSize, 1); },
       {&mssm, 1}, {&mssm, 1}, 0, Bytes(kBlockSize, 0)},
      {"another file's block", [&] { CopyBlockInto(assm, 11, mssm, 12, kBlockSize, kBig); },
       {&mssm, 12}, {&assm, 11}, 4, {0x01, 0x00, 0x00, 0x0C}},
      {"block moved inside its file", [&] { CopyBlockInto(mssm, 9, mssm, 13, kBlockSize, kBig); },
       {&mssm, 13}, {&mssm, 9}, 4, {0x01, 0x00, 0x00, 0x0D}},
      {"file number given, file header wiped", [&] {
         // Wiping file 4's header first leaves no file number there, so the explicit 7 is used: (7
         // << 22) | 12 = 0x01C0000C.
         ZeroFileBlock(mssm, kBlockSize, 1);
         CopyBlockInto(assm, 11, mssm, 12, kBlockSize, kBig, 7);
       },
       {&mssm, 12}, {&assm, 11}, 4, {0x01, 0xC0, 0x00, 0x0C}},
      {"data object", [&] { SetBlockDataObject(mssm, kBlockSize, 9, 0x00ABCDEF, kBig); },
       {&mssm, 9}, {&mssm, 9}, 24, {0x00, 0xAB, 0xCD, 0xEF}},
      {"MSSM extent 3 length", [&] { SetExtentLength(mssm, kBlockSize, kBig, 8, false, 3, 1000); },
       {&mssm, 8}, {&mssm, 8}, 92 + 20 + 3 * 8, {0x00, 0x00, 0x03, 0xE8}},
      {"ASSM extent 1 length", [&] { SetExtentLength(assm, kBlockSize, kBig, 10, true, 1, 5); },
       {&assm, 10}, {&assm, 10}, 264 + 20 + 8, {0x00, 0x00, 0x00, 0x05}},
      {"ASSM extent count", [&] { SetExtentCount(assm, kBlockSize, kBig, 10, true, 40); },
       {&assm, 10}, {&assm, 10}, 264, {0x00, 0x00, 0x00, 0x28}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are rewritten for every case because each case edits them in place.
    writeFiles();
    // For copies the reference is the source block, so the byte comparison below shows that only
    // the address and the checksum changed.
    const Bytes reference = block(*c.reference.path, c.reference.blockNo);
    // Requiring the field to differ beforehand makes the later equality prove that the helper
    // wrote it.
    ASSERT_NE(Slice(reference, c.offset, c.expected.size()), c.expected);
    c.apply();
    const Bytes after = block(*c.changed.path, c.changed.blockNo);
    ASSERT_EQ(after.size(), kBlockSize);
    EXPECT_EQ(Slice(after, c.offset, c.expected.size()), c.expected);
    EXPECT_EQ(StoredChecksum(after), BlockChecksum(after));
    for (std::size_t i = 0; i < kBlockSize; ++i) {
      // Bytes 16 and 17 are the checksum, which every helper is expected to recompute.
      const bool mayDiffer =
          (i >= c.offset && i < c.offset + c.expected.size()) || i == 16 || i == 17;
      if (!mayDiffer) {
        ASSERT_EQ(after[i], reference[i]) << "byte " << i;
      }
    }
    // Only the MSSM file's size is checked: an edit must neither grow nor cut it.
    EXPECT_EQ(FileSize(mssm), 48u * kBlockSize);
  }
}

TEST_F(BlockSurgery, RefusesWhatTheFilesDoNotHold) {
  writeFiles();
  const std::string& mssm = mssm_.path();
  // The last whole entry before the block tail can be set; one further cannot.
  const std::uint32_t lastEntry = (kBlockSize - 4 - 92 - 16) / 8 - 1;
  SetExtentLength(mssm, kBlockSize, Endian::kBig, 8, false, lastEntry, 1);
  EXPECT_THROW(SetExtentLength(mssm, kBlockSize, Endian::kBig, 8, false, lastEntry + 1, 1),
               std::out_of_range);
  // Block 48 is one past the 48 blocks written.
  EXPECT_THROW(ZeroFileBlock(mssm, kBlockSize, 48), std::runtime_error);
  EXPECT_THROW(CopyBlockInto(assm_.path(), 48, mssm, 12, kBlockSize, Endian::kBig),
               std::runtime_error);
  // Zeroing block 1 wipes the file header that the copy takes its file number from.
  ZeroFileBlock(mssm, kBlockSize, 1);
  EXPECT_THROW(CopyBlockInto(assm_.path(), 11, mssm, 12, kBlockSize, Endian::kBig),
               std::runtime_error)
      << "no file number to address the copy with";
  // None of the refused calls changed the file's length.
  EXPECT_EQ(FileSize(mssm), 48u * kBlockSize);
}

}  // namespace
}  // namespace oragen

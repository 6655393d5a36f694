// Where the builder puts things in a block image (docs/format/blocks.md has the
// tables). Kept apart from the reader's constants on purpose, so the tests
// compare two independent statements of the layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oragen::layout {

// Block types.
inline constexpr std::uint8_t kTypeData = 6;
inline constexpr std::uint8_t kTypeFileHeader = 0x0b;
inline constexpr std::uint8_t kTypeSegmentHeader = 16;
inline constexpr std::uint8_t kTypeExtentMap = 17;  // continuation of a segment's extent map
inline constexpr std::uint8_t kTypeFileSpaceHeader = 29;
inline constexpr std::uint8_t kTypeFileSpaceBitmap = 30;
inline constexpr std::uint8_t kTypeFirstLevelBitmap = 32;
inline constexpr std::uint8_t kTypeSecondLevelBitmap = 33;
inline constexpr std::uint8_t kTypeAssmSegmentHeader = 35;
inline constexpr std::uint8_t kTypeLobChunk = 0x28;  // a BasicFile LOB chunk

// Common header of every formatted block.
inline constexpr std::size_t kType = 0;
inline constexpr std::size_t kFormat = 1;  // the block-size code, as in block 0
inline constexpr std::size_t kRdba = 4;
inline constexpr std::size_t kScnBase = 8;
inline constexpr std::size_t kScnWrap = 12;
inline constexpr std::size_t kSequence = 14;
inline constexpr std::size_t kFlags = 15;
inline constexpr std::size_t kChecksum = 16;
inline constexpr std::size_t kTailBytes = 4;  // last 4 bytes: SCN low half, type, sequence
inline constexpr std::uint8_t kFlagChecksumSet = 0x04;

// Block 0 (the header block every datafile starts with).
inline constexpr std::size_t kHeaderBlockSizeCode = 1;
inline constexpr std::size_t kHeaderByteOrder = 4;
inline constexpr std::size_t kHeaderBlockSize = 20;
inline constexpr std::size_t kHeaderBlockCount = 24;
inline constexpr std::size_t kHeaderEndianMagic = 28;
inline constexpr std::uint32_t kEndianMagic = 0x7A7B7C7D;

// Block 1 (file header): beyond the common header.
inline constexpr std::size_t kFileHeaderBlockSize = 20;
inline constexpr std::size_t kFileHeaderBlockCount = 24;
inline constexpr std::size_t kFileHeaderFileNo = 28;

// Data block transaction layer and data header.
inline constexpr std::size_t kDataKind = 20;  // 1 table, 2 index
inline constexpr std::size_t kDataObject = 24;
inline constexpr std::size_t kItlCount = 36;  // 2 bytes
inline constexpr std::size_t kItlStartMssm = 44;
inline constexpr std::size_t kItlStartAssm = 52;
inline constexpr std::size_t kItlEntryBytes = 24;
inline constexpr std::uint8_t kDataKindTable = 1;
inline constexpr std::uint8_t kDataKindIndex = 2;

// Table data header, from its start K (after the ITL entries).
inline constexpr std::size_t kDataHeaderFlag = 0;
inline constexpr std::size_t kTableCount = 1;
inline constexpr std::size_t kRowCount = 2;
inline constexpr std::size_t kFirstFreeSlot = 4;
inline constexpr std::size_t kFreeBegin = 6;
inline constexpr std::size_t kFreeEnd = 8;
inline constexpr std::size_t kAvailable = 10;
inline constexpr std::size_t kTotalFree = 12;
inline constexpr std::size_t kTableDirectory = 14;
inline constexpr std::size_t kTableEntryBytes = 4;  // first slot, slot count

// Index leaf header, from the same K.
inline constexpr std::size_t kLeafKeyCount = 3;
inline constexpr std::size_t kLeafRowCount = 8;
inline constexpr std::size_t kLeafFreeBegin = 12;
inline constexpr std::size_t kLeafFreeEnd = 14;
inline constexpr std::size_t kLeafDirectory = 36;

// Free bytes always left between the row directory and the rows. Oracle never
// packs a block to the last byte, and readers treat a row that starts within
// two bytes of the directory's end as a slot pointing into the directory.
inline constexpr std::size_t kMinFreeBytes = 2;

// File-space bitmap block (type 30).
inline constexpr std::size_t kBitmapStart = 24;
inline constexpr std::size_t kBitmapBits = 56;
inline constexpr std::size_t kBitmapMaxBytes = 7936;
inline constexpr std::uint32_t kBitmapUnitBytes = 65536;

// Extent map of a segment header (type 16/35) and its continuation blocks;
// offsets below are from the map's base.
inline constexpr std::size_t kExtentMapBaseMssm = 92;
inline constexpr std::size_t kExtentMapBaseAssm = 264;
inline constexpr std::size_t kExtentCount = 0;
inline constexpr std::size_t kNextMapRdba = 4;
inline constexpr std::size_t kSegmentDataObject = 8;
inline constexpr std::size_t kFirstExtent = 16;
inline constexpr std::size_t kExtentEntryBytes = 8;  // first-block RDBA, then length
inline constexpr std::size_t kExtentLength = 4;      // within an entry

inline constexpr std::size_t ExtentMapBase(bool assm) {
  return assm ? kExtentMapBaseAssm : kExtentMapBaseMssm;
}
inline constexpr std::size_t ItlStart(bool assm) { return assm ? kItlStartAssm : kItlStartMssm; }

// The RDBA of (file, block): file number in the top 10 bits, block in the low 22.
inline constexpr std::uint32_t Rdba(std::uint32_t fileNo, std::uint32_t blockNo) {
  return (fileNo << 22) | (blockNo & 0x3FFFFF);
}

// The size code of a block size (0x62, 0x82, 0xA2, 0xC2, 0xE2 for 2K to 32K);
// 0 for any other size.
inline constexpr std::uint8_t BlockSizeCode(std::uint32_t blockSize) {
  switch (blockSize) {
    case 2048:
      return 0x62;
    case 4096:
      return 0x82;
    case 8192:
      return 0xA2;
    case 16384:
      return 0xC2;
    case 32768:
      return 0xE2;
    default:
      return 0;
  }
}

// Blocks covered by one bit of a file-space bitmap: round(65536 / blockSize),
// so 32 blocks of 2K down to 2 blocks of 32K.
inline constexpr std::uint32_t BlocksPerBitmapUnit(std::uint32_t blockSize) {
  return (kBitmapUnitBytes + blockSize / 2) / blockSize;
}

}  // namespace oragen::layout

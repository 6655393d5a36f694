// Fixed positions in Oracle block images that the reader relies on.
// docs/format/blocks.md describes them with byte-layout tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel::block {

// Block 0 of the SYSTEM datafile (the file's header block).
inline constexpr std::size_t kHeaderProbeBytes = 512;
inline constexpr std::size_t kBlockSizeCodeOffset = 1;
inline constexpr std::size_t kByteOrderMarkerOffset = 4;

// Every block.
inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kRdbaOffset = 4;
inline constexpr std::size_t kChecksumOffset = 16;
inline constexpr std::size_t kDataKindOffset = 20;
inline constexpr std::size_t kDataObjectOffset = 24;

// Block types the program acts on.
inline constexpr std::uint8_t kTypeData = 6;
inline constexpr std::uint8_t kTypeFileHeader = 11;
inline constexpr std::uint8_t kTypeSegmentHeader = 16;
inline constexpr std::uint8_t kTypeExtentMap = 17;
inline constexpr std::uint8_t kTypeFileSpaceHeader = 29;
inline constexpr std::uint8_t kTypeFileSpaceBitmap = 30;
inline constexpr std::uint8_t kTypeFirstLevelBitmap = 32;
inline constexpr std::uint8_t kTypeSecondLevelBitmap = 33;
inline constexpr std::uint8_t kTypeThirdLevelBitmap = 34;
inline constexpr std::uint8_t kTypeAssmSegmentHeader = 35;

// Kind of data in a data block's transaction layer (byte 20).
inline constexpr std::uint8_t kDataKindTable = 1;
inline constexpr std::uint8_t kDataKindIndex = 2;

// File-space bitmap block (type 30).
inline constexpr std::size_t kBitmapStartOffset = 24;
inline constexpr std::size_t kBitmapBitsOffset = 56;
inline constexpr std::size_t kBitmapBytes = 7936;
inline constexpr std::int64_t kBitmapUnitBytes = 65536;
// Only type-30 blocks at these block numbers are applied as file-space bitmaps.
inline constexpr std::uint32_t kBitmapFirstBlock = 3;
inline constexpr std::uint32_t kBitmapLastBlock = 127;

// Segment header (type 16 or 35) and its extent-map continuation blocks.
inline constexpr std::size_t kExtentMapOffsetMssm = 92;
inline constexpr std::size_t kExtentMapOffsetAssm = 264;
inline constexpr std::size_t kExtentCountField = 0;  // from the extent map's base
inline constexpr std::size_t kNextMapRdbaField = 4;
inline constexpr std::size_t kSegmentDataObjectField = 8;
inline constexpr std::size_t kFirstExtentField = 16;
inline constexpr std::size_t kExtentEntryBytes = 8;  // RDBA + length in blocks

inline constexpr std::size_t ExtentMapOffset(bool assm) {
  return assm ? kExtentMapOffsetAssm : kExtentMapOffsetMssm;
}

// LOB segment blocks (docs/format/lobs.md). BasicFile chunk block: its own
// type, the LOB segment's data object at the usual offset, the value's LOB
// id and the block's page within the value, the data from byte 56.
inline constexpr std::uint8_t kTypeLobChunk = 0x28;
inline constexpr std::size_t kLobChunkLobIdOffset = 28;
inline constexpr std::size_t kLobChunkPageOffset = 40;
inline constexpr std::size_t kLobChunkDataOffset = 56;
// SecureFile data block: type 6 with data kind 5 ("LOCAL LOBS"), the LOB
// id in its kdlich header, the valid bytes (hwm) and the data from byte 128.
inline constexpr std::uint8_t kDataKindSecureFile = 5;
inline constexpr std::size_t kSecureFileLobIdOffset = 88;
inline constexpr std::size_t kSecureFileHwmOffset = 124;
inline constexpr std::size_t kSecureFileDataOffset = 128;
inline constexpr std::size_t kBlockTailBytes = 4;

// Data object number of the bootstrap cluster that holds COL$, TAB$ and IND$.
inline constexpr std::uint32_t kBootstrapDataObject = 2;

}  // namespace kestrel::block

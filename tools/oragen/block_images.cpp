// The block kinds a synthetic datafile is made of, written field by field.
#include "oragen/block_images.h"

#include <stdexcept>
#include <string>

namespace oragen {
namespace {

// A plausible, fixed SCN so that images are reproducible byte for byte.
constexpr std::uint32_t kScnBase = 0x000A1F20;
// Together with kScnBase, this fixes every formatted block's SCN fields so that images stay the
// same from run to run.
constexpr std::uint16_t kScnWrap = 0;
constexpr std::uint8_t kSequence = 1;

}  // namespace

// Zeroes the whole block and then writes the common header and tail; every writer below except
// WriteHeaderBlock starts here and writes its own fields over this base. The tail packs the low 16
// bits of the SCN base, the type and the sequence: for a type of 0x06 it is 0x1F20 << 16 | 0x0600
// | 0x01 = 0x1F200601.
void FormatBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                 std::uint8_t type) {
  block.fill(0, block.size(), 0);
  block.u8(layout::kType, type);
  block.u8(layout::kFormat, layout::BlockSizeCode(design.blockSize));
  block.u32(layout::kRdba, design.rdba(blockNo));
  block.u32(layout::kScnBase, kScnBase);
  block.u16(layout::kScnWrap, kScnWrap);
  block.u8(layout::kSequence, kSequence);
  block.u8(layout::kFlags, layout::kFlagChecksumSet);
  const std::uint32_t tail = ((kScnBase & 0xFFFF) << 16) | (std::uint32_t{type} << 8) | kSequence;
  block.u32(block.size() - layout::kTailBytes, tail);
}

// Unlike the other writers, this one does not use FormatBlock, so it gets no rdba, SCN or tail,
// and its count leaves itself out.
void WriteHeaderBlock(BlockWriter& block, const DatafileLayout& design) {
  block.fill(0, block.size(), 0);
  block.u8(layout::kType, layout::kTypeFileHeader);
  block.u8(layout::kHeaderBlockSizeCode, layout::BlockSizeCode(design.blockSize));
  block.u8(layout::kHeaderByteOrder, design.bigEndian ? 1 : 0);
  block.u8(layout::kFlags, layout::kFlagChecksumSet);
  block.u32(layout::kHeaderBlockSize, design.blockSize);
  block.u32(layout::kHeaderBlockCount, design.blockCount - 1);  // blocks after this one
  block.u32(layout::kHeaderEndianMagic, layout::kEndianMagic);
}

// Formatted as block 1, and it stores the full block count, one more than the count
// WriteHeaderBlock writes; the file number is cut to 16 bits.
void WriteFileHeaderBlock(BlockWriter& block, const DatafileLayout& design) {
  FormatBlock(block, design, 1, layout::kTypeFileHeader);
  block.u32(layout::kFileHeaderBlockSize, design.blockSize);
  block.u32(layout::kFileHeaderBlockCount, design.blockCount);
  block.u16(layout::kFileHeaderFileNo, static_cast<std::uint16_t>(design.fileNo));
}

// File number and block count go at the fixed offsets 24 and 28, after the common header.
void WriteFileSpaceHeader(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo) {
  FormatBlock(block, design, blockNo, layout::kTypeFileSpaceHeader);
  block.u32(24, design.fileNo);
  block.u32(28, design.blockCount);
}

// The room between the first extent entry and the tail, divided by the entry size and rounded
// down.
std::uint32_t ExtentsPerMapBlock(const DatafileLayout& design) {
  const std::size_t first = design.extentMapBase() + layout::kFirstExtent;
  return static_cast<std::uint32_t>((design.blockSize - layout::kTailBytes - first) /
                                    layout::kExtentEntryBytes);
}

void WriteExtentMapBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                         const ExtentMapBlockLayout& map) {
  // The size check comes before FormatBlock, so a throw leaves the block untouched.
  if (map.extents.size() > ExtentsPerMapBlock(design)) {
    throw std::invalid_argument("oragen: " + std::to_string(map.extents.size()) +
                                " extents do not fit one extent-map block (at most " +
                                std::to_string(ExtentsPerMapBlock(design)) + ")");
  }
  std::uint8_t type = map.type;
  // A type of 0 means the segment header type is picked from the file's ASSM setting.
  if (type == 0) type = design.assm ? layout::kTypeAssmSegmentHeader : layout::kTypeSegmentHeader;
  FormatBlock(block, design, blockNo, type);
  const std::size_t base = design.extentMapBase();
  // storedCount can make the written count differ from the number of entries, which always come
  // from map.extents.
  block.u32(base + layout::kExtentCount,
            map.storedCount.value_or(static_cast<std::uint32_t>(map.extents.size())));
  block.u32(base + layout::kNextMapRdba, map.nextRdba);
  block.u32(base + layout::kSegmentDataObject, map.dataObject);
  for (std::size_t m = 0; m < map.extents.size(); ++m) {
    const Extent& extent = map.extents[m];
    const std::size_t entry = base + layout::kFirstExtent + m * layout::kExtentEntryBytes;
    // In a bigfile the extents of its own file store a bare block number; otherwise each entry
    // stores an rdba built from file and block.
    block.u32(entry, design.bigfile && extent.fileNo == design.fileNo
                         ? extent.firstBlock
                         : layout::Rdba(extent.fileNo, extent.firstBlock));
    block.u32(entry + 4, extent.length);
  }
}

// The smaller of the room between the bitmap start and the tail and layout::kBitmapMaxBytes.
std::uint32_t BitmapBytesPerBlock(const DatafileLayout& design) {
  const std::size_t room = design.blockSize - layout::kTailBytes - layout::kBitmapBits;
  return static_cast<std::uint32_t>(room < layout::kBitmapMaxBytes ? room
                                                                   : layout::kBitmapMaxBytes);
}

void WriteSpaceBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                      const SpaceBitmapLayout& bitmap) {
  // Checked before FormatBlock, so an oversized bitmap leaves the block untouched.
  if (bitmap.bits.size() > BitmapBytesPerBlock(design)) {
    throw std::invalid_argument("oragen: " + std::to_string(bitmap.bits.size()) +
                                " bitmap bytes do not fit one block");
  }
  FormatBlock(block, design, blockNo, layout::kTypeFileSpaceBitmap);
  block.u32(layout::kBitmapStart, bitmap.startBlock);
  // Every byte counts as eight bits in use, so 3 bytes give 24.
  block.u32(28, static_cast<std::uint32_t>(bitmap.bits.size() * 8));  // bits in use
  block.bytes(layout::kBitmapBits, bitmap.bits);
}

void WriteFirstLevelBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                           std::uint32_t dataObject) {
  FormatBlock(block, design, blockNo, layout::kTypeFirstLevelBitmap);
  block.u32(layout::kDataObject, dataObject);
}

void WriteSecondLevelBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                            std::uint32_t dataObject) {
  FormatBlock(block, design, blockNo, layout::kTypeSecondLevelBitmap);
  block.u32(layout::kDataObject, dataObject);
}

// The data header follows the ITL entries, whose start depends on ASSM; two ITLs put it at
// ItlStart plus twice kItlEntryBytes.
std::size_t DataHeaderOffset(const DatafileLayout& design, std::uint16_t itlCount) {
  return layout::ItlStart(design.assm) + std::size_t{itlCount} * layout::kItlEntryBytes;
}

// k is the data header's offset; both free-space counts are freeEnd minus freeBegin, taken in 16
// bits, and 0xFFFF marks no free slot.
void WriteTableDataCounts(BlockWriter& block, std::size_t k, std::uint8_t tableCount,
                          std::size_t slots, std::uint16_t freeBegin, std::uint16_t freeEnd) {
  block.u8(k + layout::kTableCount, tableCount);
  block.u16(k + layout::kRowCount, static_cast<std::uint16_t>(slots));
  block.u16(k + layout::kFirstFreeSlot, 0xFFFF);
  block.u16(k + layout::kFreeBegin, freeBegin);
  block.u16(k + layout::kFreeEnd, freeEnd);
  block.u16(k + layout::kAvailable, static_cast<std::uint16_t>(freeEnd - freeBegin));
  block.u16(k + layout::kTotalFree, static_cast<std::uint16_t>(freeEnd - freeBegin));
}

void WriteDataBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                    const DataBlockLayout& data) {
  FormatBlock(block, design, blockNo, layout::kTypeData);
  block.u8(layout::kDataKind, data.dataKind);
  block.u32(layout::kDataObject, data.dataObject);
  block.u16(layout::kItlCount, data.itlCount);
  // Only an empty table header is written here; other data blocks keep zeros after the ITL count.
  if (!data.emptyTableHeader || data.dataKind != layout::kDataKindTable) return;

  // Empty table data header: one table, no rows, all space between the
  // directory and the tail free. Offsets inside it are relative to its start.
  const std::size_t header = DataHeaderOffset(design, data.itlCount);
  constexpr std::uint16_t kTables = 1;
  // 18 for one table: the 14 bytes of fixed fields, then one 4-byte table directory entry written
  // at offsets 14 and 16.
  const auto freeStart = static_cast<std::uint16_t>(14 + 4 * kTables);
  // Measured from the data header, not from the block start, as are all offsets inside it.
  const auto freeEnd = static_cast<std::uint16_t>(block.size() - layout::kTailBytes - header);
  block.u8(header + 1, kTables);
  block.u16(header + 2, 0);          // rows in the row directory
  block.u16(header + 4, 0xFFFF);     // first free slot: none
  block.u16(header + 6, freeStart);  // free space begins
  block.u16(header + 8, freeEnd);    // free space ends
  block.u16(header + 10, static_cast<std::uint16_t>(freeEnd - freeStart));  // available
  block.u16(header + 12, static_cast<std::uint16_t>(freeEnd - freeStart));  // total
  block.u16(header + 14, 0);                                                // table 0: first slot
  block.u16(header + 16, 0);                                                // table 0: row count
}

}  // namespace oragen

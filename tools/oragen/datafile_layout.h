// What one synthetic datafile looks like from the outside (block size, byte
// order, file number, size, space management) and the descriptions of the
// block kinds the builder can put into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "oragen/block_layout.h"
#include "oragen/block_writer.h"

namespace oragen {

struct DatafileLayout {
  std::uint32_t blockSize = 8192;  // 2048, 4096, 8192, 16384 or 32768
  bool bigEndian = false;
  std::uint32_t fileNo = 1;       // Oracle file number (1..1023)
  std::uint32_t blockCount = 64;  // blocks in the file, block 0 included
  bool assm = false;              // automatic segment space management
  // The one file of a bigfile tablespace: its block addresses are plain
  // block numbers, with no file part (docs/format/bigfile.md).
  bool bigfile = false;

  Endian endian() const { return bigEndian ? Endian::kBig : Endian::kLittle; }
  std::size_t extentMapBase() const { return layout::ExtentMapBase(assm); }
  std::uint32_t rdba(std::uint32_t blockNo) const {
    return bigfile ? blockNo : layout::Rdba(fileNo, blockNo);
  }
  std::uint64_t fileBytes() const { return std::uint64_t{blockCount} * blockSize; }
};

// Throws std::invalid_argument when the layout cannot describe a datafile
// (unknown block size, file number outside 1..1023, fewer than 2 blocks or
// more than an RDBA can address).
void ValidateLayout(const DatafileLayout& design);

struct Extent {
  std::uint32_t fileNo = 0;
  std::uint32_t firstBlock = 0;
  std::uint32_t length = 0;  // in blocks
};

// One block of a segment's extent map: the segment header itself or one of
// its continuation blocks.
struct ExtentMapBlockLayout {
  std::uint8_t type = 0;  // 0: 35 in an ASSM file, 16 otherwise
  std::uint32_t dataObject = 0;
  std::vector<Extent> extents{};
  std::uint32_t nextRdba = 0;                  // 0 (file number 0) ends the chain
  std::optional<std::uint32_t> storedCount{};  // a count other than extents.size(), for damage
};

// A segment header and, when its extents do not fit one block (or
// extentsPerBlock says so), the continuation blocks its chain runs through.
struct SegmentHeaderLayout {
  std::uint32_t blockNo = 0;
  std::uint32_t dataObject = 0;
  std::vector<Extent> extents{};
  std::vector<std::uint32_t> continuationBlocks{};  // chain order, in the same file
  std::uint32_t extentsPerBlock = 0;                // 0: as many as a block holds
  std::uint32_t lastNextRdba = 0;                   // next-map RDBA of the last block
};

// A file-space bitmap block: bit b of bits[k] covers unit 8k+b, each unit
// round(65536 / blockSize) blocks from startBlock on.
struct SpaceBitmapLayout {
  std::uint32_t startBlock = 0;
  std::vector<std::uint8_t> bits{};

  // Sets the bits of every unit that overlaps blocks [firstBlock, endBlock).
  void markUsed(std::uint32_t blockSize, std::uint32_t firstBlock, std::uint32_t endBlock);
};

struct DataBlockLayout {
  std::uint32_t dataObject = 0;
  std::uint8_t dataKind = layout::kDataKindTable;  // 1 table, 2 index
  std::uint16_t itlCount = 2;
  // Table blocks get an empty data header (one table, no rows) so a row
  // walker sees a valid block; index blocks keep a zero body.
  bool emptyTableHeader = true;
};

}  // namespace oragen

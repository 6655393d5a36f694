// Formats the block kinds of a datafile into a block image. Each function
// starts from a cleared block and leaves the checksum to the caller (the
// image fixes it when the block is written out).
#pragma once

#include <cstdint>

#include "oragen/block_writer.h"
#include "oragen/datafile_layout.h"

namespace oragen {

// Clears the block and writes the header every formatted block carries: type,
// format byte (the block-size code), its own RDBA, SCN, sequence, flags and
// the 4-byte tail.
void FormatBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                 std::uint8_t type);

// Block 0: block-size code at byte 1, byte-order marker at byte 4 (0 little,
// 1 big-endian), block size, block count and the endian magic.
void WriteHeaderBlock(BlockWriter& block, const DatafileLayout& design);

// Block 1: the file header, whose RDBA carries the file number.
void WriteFileHeaderBlock(BlockWriter& block, const DatafileLayout& design);

// Block 2 of a locally managed file: the file-space header (type 29).
void WriteFileSpaceHeader(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo);

// How many extent entries one segment-header or continuation block holds.
std::uint32_t ExtentsPerMapBlock(const DatafileLayout& design);

// Throws std::invalid_argument when the extents do not fit the block.
void WriteExtentMapBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                         const ExtentMapBlockLayout& map);

// Bitmap bytes one type-30 block holds in front of the tail.
std::uint32_t BitmapBytesPerBlock(const DatafileLayout& design);

// Throws std::invalid_argument when the bits do not fit the block.
void WriteSpaceBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                      const SpaceBitmapLayout& bitmap);

void WriteFirstLevelBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                           std::uint32_t dataObject);

void WriteSecondLevelBitmap(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                            std::uint32_t dataObject);

void WriteDataBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                    const DataBlockLayout& data);

// Where a data block's data header starts: after the ITL entries.
std::size_t DataHeaderOffset(const DatafileLayout& design, std::uint16_t itlCount);

// The counts of a table data header at k: its tables and row directory
// slots, no free slot, and the free space between the directory's end and
// the rows (offsets from k).
void WriteTableDataCounts(BlockWriter& block, std::size_t k, std::uint8_t tableCount,
                          std::size_t slots, std::uint16_t freeBegin, std::uint16_t freeEnd);

}  // namespace oragen

// Byte surgery on written datafiles and on block images, for tests that need
// damage the builder does not make directly: flip or set bytes, cut a file,
// recompute or break a block's checksum after an edit, wipe a block, plant
// another object's block in a segment, and rewrite extent-map fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "oragen/block_writer.h"

namespace oragen {

// Each throws std::runtime_error when the file cannot be read or written.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uint64_t offset,
                                        std::size_t count);
void SetFileBytes(const std::string& path, std::uint64_t offset,
                  std::span<const std::uint8_t> bytes);
void SetFileU32(const std::string& path, std::uint64_t offset, std::uint32_t value, Endian endian);
void FlipFileByte(const std::string& path, std::uint64_t offset, std::uint8_t mask = 0xFF);
void TruncateFile(const std::string& path, std::uint64_t size);
std::uint64_t FileSize(const std::string& path);

// Recomputes (or breaks) the checksum of block blockNo of a written file.
void FixFileBlockChecksum(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo);
void BreakFileBlockChecksum(const std::string& path, std::uint32_t blockSize,
                            std::uint32_t blockNo);

// Block-level damage. Each reads the whole block first and throws
// std::runtime_error when the file does not hold all of it; every helper but
// ZeroFileBlock leaves the block with a valid checksum, so only the field it
// changes is wrong.

// Writes blockSize zero bytes over block blockNo: the block reads as never
// formatted (on block 1 of a user datafile, its file number is gone).
void ZeroFileBlock(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo);

// Copies block fromBlockNo of fromPath over block toBlockNo of toPath (the two
// may be the same file) and makes the copy look at home there: its RDBA
// (bytes 4-7, in file order) names block toBlockNo of file fileNo, and its
// checksum is fixed. fileNo 0 takes the file number from the RDBA of toPath's
// block 1, so wipe block 1 only after the copy (or pass the number). The copy
// keeps everything else, its data object number (bytes 24-27) included: it
// models a block an earlier object left inside a segment's extent, say after
// a TRUNCATE.
void CopyBlockInto(const std::string& fromPath, std::uint32_t fromBlockNo,
                   const std::string& toPath, std::uint32_t toBlockNo, std::uint32_t blockSize,
                   Endian endian, std::uint32_t fileNo = 0);

// Rewrites the data object number of a data block (bytes 24-27).
void SetBlockDataObject(const std::string& path, std::uint32_t blockSize, std::uint32_t blockNo,
                        std::uint32_t dataObject, Endian endian);

// Rewrite one field of the extent map in a segment header or continuation
// block (the map starts at byte 92 in a manually managed file, 264 in an
// automatically managed one): the length of extent entry extentIndex of this
// block, or the entry count. std::out_of_range when entry extentIndex would
// not lie inside the block.
void SetExtentLength(const std::string& path, std::uint32_t blockSize, Endian endian,
                     std::uint32_t headerBlockNo, bool assm, std::uint32_t extentIndex,
                     std::uint32_t length);
void SetExtentCount(const std::string& path, std::uint32_t blockSize, Endian endian,
                    std::uint32_t headerBlockNo, bool assm, std::uint32_t count);

// The same on a block image in memory.
void FlipByte(std::span<std::uint8_t> block, std::size_t offset, std::uint8_t mask = 0xFF);

}  // namespace oragen

// Byte surgery on written datafiles and on block images, for tests that need
// damage the builder does not make directly: flip or set bytes, cut a file,
// and recompute or break a block's checksum after an edit.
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

// The same on a block image in memory.
void FlipByte(std::span<std::uint8_t> block, std::size_t offset, std::uint8_t mask = 0xFF);

}  // namespace oragen

// Relative data block addresses and the small byte helpers around them.
// An RDBA is 32 bits: the file number in the top 10, the block number in the
// low 22. It is stored in the datafiles' byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datafile/byte_order.h"

namespace kestrel {

using RdbaBytes = std::array<std::uint8_t, 4>;

inline constexpr std::uint32_t kRdbaBlockMask = 0x3FFFFF;
inline constexpr int kRdbaFileShift = 22;

// The RDBA value of four stored bytes in the given byte order.
std::uint32_t RdbaValue(const RdbaBytes& stored, ByteOrder order);
std::int32_t RdbaFile(const RdbaBytes& stored, ByteOrder order);
std::int32_t RdbaBlock(const RdbaBytes& stored, ByteOrder order);

inline std::int32_t RdbaFileOf(std::uint32_t value) {
  return static_cast<std::int32_t>(value >> kRdbaFileShift);
}
inline std::int32_t RdbaBlockOf(std::uint32_t value) {
  return static_cast<std::int32_t>(value & kRdbaBlockMask);
}
inline std::uint32_t MakeRdba(std::uint32_t fileNo, std::uint32_t blockNo) {
  return (fileNo << kRdbaFileShift) | (blockNo & kRdbaBlockMask);
}

// True when rdba is the address of block blockNo of the file numbered fileNo
// (0 when unknown: only the block part is compared). In the file of a bigfile
// tablespace the whole 32 bits are the block number.
inline bool RdbaNamesBlock(std::uint32_t rdba, std::int32_t fileNo, std::int64_t blockNo,
                           bool bigfile) {
  if (bigfile) return std::int64_t{rdba} == blockNo;
  return RdbaBlockOf(rdba) == blockNo && (fileNo == 0 || RdbaFileOf(rdba) == fileNo);
}

// Reverses the bytes of a field in place: byte k exchanges with byte n-1-k.
void SwapBytes(std::span<std::uint8_t> field);

// Copies dest.size() bytes from offset of the block image, exactly as stored.
// Returns false, leaving dest untouched, when the range is not inside the block.
bool CopyBytes(std::span<const std::uint8_t> block, std::span<std::uint8_t> dest,
               std::size_t offset);

}  // namespace kestrel

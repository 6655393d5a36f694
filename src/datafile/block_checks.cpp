#include "datafile/block_checks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datafile/block_format.h"
#include "datafile/byte_reader.h"

namespace kestrel {

std::int32_t BlockSizeFromCode(std::uint8_t code) {
  switch (code) {
    case 0x62:
      return 2048;
    case 0x82:
      return 4096;
    case 0xA2:
      return 8192;
    case 0xC2:
      return 16384;
    case 0xE2:
      return 32768;
    default:
      return -1;
  }
}

std::uint8_t BlockSizeCode(std::int32_t blockSize) {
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

namespace {

std::uint64_t ByteSwapped(std::uint64_t value) {
  std::uint64_t swapped = 0;
  for (int k = 0; k < 8; ++k) swapped = (swapped << 8) | ((value >> (8 * k)) & 0xFF);
  return swapped;
}

}  // namespace

std::uint16_t ComputeBlockChecksum(std::span<const std::uint8_t> block) {
  // The XOR of 16-bit words taken first byte low is, byte for byte, the XOR
  // of the even-placed bytes (low half) and of the odd-placed bytes (high
  // half), so the result does not depend on the byte order. The words are
  // folded 8 bytes at a time; a trailing odd byte is a word with a zero high
  // half, and the checksum word itself (bytes 16-17) is taken out again.
  const std::size_t n = block.size();
  std::uint64_t wide = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t chunk;  // eight bytes, first byte lowest (as on this host, or swapped below)
    std::memcpy(&chunk, block.data() + i, sizeof chunk);
    wide ^= chunk;
  }
  if constexpr (std::endian::native == std::endian::big) wide = ByteSwapped(wide);
  wide ^= wide >> 32;
  wide ^= wide >> 16;
  std::uint8_t low = static_cast<std::uint8_t>(wide);
  std::uint8_t high = static_cast<std::uint8_t>(wide >> 8);
  for (; i < n; ++i) ((i % 2 == 0) ? low : high) ^= block[i];
  if (n > block::kChecksumOffset) low ^= block[block::kChecksumOffset];
  if (n > block::kChecksumOffset + 1) high ^= block[block::kChecksumOffset + 1];
  return static_cast<std::uint16_t>(low | high << 8);
}

bool BlockChecksumOk(std::span<const std::uint8_t> block) {
  // An unformatted block (all zeros) stores 0 and sums to 0: it passes.
  auto stored = ByteView(block, ByteOrder::kLittle).u16(block::kChecksumOffset);
  if (!stored) {
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
  }
  return *stored == ComputeBlockChecksum(block);
}

}  // namespace kestrel

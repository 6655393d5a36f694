#include "datafile/block_checks.h"

#include <algorithm>

#include "datafile/block_format.h"
#include "datafile/byte_reader.h"

namespace kestrel {

std::int32_t BlockSizeFromCode(std::uint8_t code) {
  switch (code) {
    case 0x62: return 2048;
    case 0x82: return 4096;
    case 0xA2: return 8192;
    case 0xC2: return 16384;
    case 0xE2: return 32768;
    default: return -1;
  }
}

std::uint8_t BlockSizeCode(std::int32_t blockSize) {
  switch (blockSize) {
    case 2048: return 0x62;
    case 4096: return 0x82;
    case 8192: return 0xA2;
    case 16384: return 0xC2;
    case 32768: return 0xE2;
    default: return 0;
  }
}

std::uint16_t ComputeBlockChecksum(std::span<const std::uint8_t> block) {
  // Both sides are XORs of words read the same way, so reading every word
  // little-endian gives the same verdict for either byte order.
  ByteView view(block, ByteOrder::kLittle);
  constexpr std::size_t kChecksumWord = block::kChecksumOffset / 2;
  std::uint16_t sum = 0;
  const std::size_t words = (block.size() + 1) / 2;
  for (std::size_t w = 0; w < words; ++w) {
    if (w == kChecksumWord) continue;
    std::size_t offset = w * 2;
    std::uint16_t word = view.has(offset, 2) ? *view.u16(offset) : block[offset];
    sum ^= word;
  }
  return sum;
}

bool BlockChecksumOk(std::span<const std::uint8_t> block) {
  if (std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; })) return true;
  auto stored = ByteView(block, ByteOrder::kLittle).u16(block::kChecksumOffset);
  if (!stored) return false;
  return *stored == ComputeBlockChecksum(block);
}

}  // namespace kestrel

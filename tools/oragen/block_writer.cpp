// BlockWriter: bounds-checked, byte-order-aware stores into a block image.
#include "oragen/block_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace oragen {

// Compares width with the space left after offset rather than adding offset and width, so the test
// cannot overflow. A zero-width write at offset == size passes.
void BlockWriter::check(std::size_t offset, std::size_t width) const {
  if (offset > block_.size() || width > block_.size() - offset) {
    throw std::out_of_range("oragen: write of " + std::to_string(width) + " bytes at offset " +
                            std::to_string(offset) + " passes the end of a " +
                            std::to_string(block_.size()) + "-byte block");
  }
}

// Stores the low width bytes of value and drops any higher bits. 0x1234 with width 2 is stored as
// 34 12 little-endian and 12 34 big-endian.
void BlockWriter::put(std::size_t offset, std::uint64_t value, std::size_t width) {
  check(offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    // Byte i of the value counted from the least significant end.
    const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
    const std::size_t at = endian_ == Endian::kLittle ? offset + i : offset + width - 1 - i;
    block_[at] = byte;
  }
}

void BlockWriter::u8(std::size_t offset, std::uint8_t value) { put(offset, value, 1); }
void BlockWriter::u16(std::size_t offset, std::uint16_t value) { put(offset, value, 2); }
void BlockWriter::u32(std::size_t offset, std::uint32_t value) { put(offset, value, 4); }
void BlockWriter::u64(std::size_t offset, std::uint64_t value) { put(offset, value, 8); }

// The check covers the whole span before the copy, so a failing write leaves the block unchanged.
void BlockWriter::bytes(std::size_t offset, std::span<const std::uint8_t> data) {
  check(offset, data.size());
  std::copy(data.begin(), data.end(), block_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void BlockWriter::fill(std::size_t offset, std::size_t count, std::uint8_t value) {
  check(offset, count);
  std::fill_n(block_.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
}

// Does the inverse of put. The width is limited to 1..8 because the result is a 64-bit value.
std::uint64_t BlockWriter::read(std::size_t offset, std::size_t width) const {
  if (width == 0 || width > 8) throw std::invalid_argument("oragen: field width must be 1..8");
  check(offset, width);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // In big-endian order the least significant byte is the last one of the field, so byte i comes
    // from the mirrored position.
    const std::size_t at = endian_ == Endian::kLittle ? offset + i : offset + width - 1 - i;
    value |= static_cast<std::uint64_t>(block_[at]) << (8 * i);
  }
  return value;
}

}  // namespace oragen

// Writes fields into one block image in the datafile's byte order. The builder's
// counterpart of the reader's ByteView: every multi-byte field it puts into a
// block goes through here, and a write outside the block throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace oragen {

enum class Endian { kLittle, kBig };

class BlockWriter {
 public:
  BlockWriter(std::span<std::uint8_t> block, Endian endian) : block_(block), endian_(endian) {}

  std::size_t size() const { return block_.size(); }
  Endian endian() const { return endian_; }
  std::span<std::uint8_t> span() const { return block_; }

  void u8(std::size_t offset, std::uint8_t value);
  void u16(std::size_t offset, std::uint16_t value);
  void u32(std::size_t offset, std::uint32_t value);
  void u64(std::size_t offset, std::uint64_t value);
  // Copies bytes exactly as given (no byte-order change).
  void bytes(std::size_t offset, std::span<const std::uint8_t> data);
  void fill(std::size_t offset, std::size_t count, std::uint8_t value);

  // Reads back an unsigned field in the writer's byte order (for builders that
  // patch fields they wrote earlier).
  std::uint64_t read(std::size_t offset, std::size_t width) const;

 private:
  void check(std::size_t offset, std::size_t width) const;
  void put(std::size_t offset, std::uint64_t value, std::size_t width);

  std::span<std::uint8_t> block_;
  Endian endian_;
};

}  // namespace oragen

// The one door through which bytes from a datafile are read. Every multi-byte
// field of a block image goes through ByteView (fixed offsets) or ByteCursor
// (sequential fields); both check the bounds and apply the byte order, and
// neither ever reads outside the span it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "datafile/byte_order.h"

namespace kestrel {

using Bytes = std::span<const std::uint8_t>;

// Read-only view of a byte span with bounds-checked, byte-order-aware reads at
// absolute offsets. A read that would pass the end yields std::nullopt.
class ByteView {
 public:
  ByteView() = default;
  ByteView(Bytes bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

  std::size_t size() const { return bytes_.size(); }
  ByteOrder order() const { return order_; }
  Bytes span() const { return bytes_; }

  // True when [offset, offset + n) lies inside the view (overflow-safe).
  bool has(std::size_t offset, std::size_t n) const {
    return offset <= bytes_.size() && n <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::size_t offset) const {
    if (!has(offset, 1)) return std::nullopt;
    return bytes_[offset];
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const {
    auto v = unsignedAt(offset, 2);
    if (!v) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
  }
  std::optional<std::uint32_t> u32(std::size_t offset) const {
    auto v = unsignedAt(offset, 4);
    if (!v) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
  }
  std::optional<std::uint64_t> u64(std::size_t offset) const { return unsignedAt(offset, 8); }

  // The n bytes at offset exactly as stored (no reversal).
  std::optional<Bytes> bytes(std::size_t offset, std::size_t n) const {
    if (!has(offset, n)) return std::nullopt;
    return bytes_.subspan(offset, n);
  }

  // An unsigned integer of 1..8 bytes at offset in this view's byte order.
  std::optional<std::uint64_t> unsignedAt(std::size_t offset, std::size_t width) const {
    if (width == 0 || width > 8 || !has(offset, width)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      std::size_t index = order_ == ByteOrder::kLittle ? offset + width - 1 - i : offset + i;
      value = (value << 8) | bytes_[index];
    }
    return value;
  }

 private:
  Bytes bytes_;
  ByteOrder order_ = ByteOrder::kLittle;
};

// Sequential reader over a ByteView: each read advances the position and fails
// (std::nullopt, position unchanged) when fewer bytes remain than it needs.
class ByteCursor {
 public:
  ByteCursor(ByteView view, std::size_t position = 0) : view_(view), position_(position) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const {
    return position_ <= view_.size() ? view_.size() - position_ : 0;
  }

  std::optional<std::uint8_t> u8() { return advance(view_.u8(position_), 1); }
  std::optional<std::uint16_t> u16() { return advance(view_.u16(position_), 2); }
  std::optional<std::uint32_t> u32() { return advance(view_.u32(position_), 4); }
  std::optional<Bytes> bytes(std::size_t n) { return advance(view_.bytes(position_, n), n); }
  bool skip(std::size_t n) {
    if (!view_.has(position_, n)) return false;
    position_ += n;
    return true;
  }

 private:
  template <typename T>
  std::optional<T> advance(std::optional<T> value, std::size_t n) {
    if (value) position_ += n;
    return value;
  }

  ByteView view_;
  std::size_t position_;
};

}  // namespace kestrel

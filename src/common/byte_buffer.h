// A growable run of bytes that is written in place: the writer asks for room
// at the end, fills it, and says how much it used. Unlike a vector of bytes,
// making room does not clear it first, so building dump records costs one
// copy of each value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace kestrel {

class ByteBuffer {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

  // Room for at least n more bytes at the end; they count once used(n).
  std::uint8_t* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  void used(std::size_t n) { size_ += std::min(n, capacity_ - size_); }

  void append(std::span<const std::uint8_t> more) {
    if (more.empty()) return;
    std::memcpy(room(more.size()), more.data(), more.size());
    used(more.size());
  }
  // Keeps the first n bytes (n at most size()).
  void truncate(std::size_t n) { size_ = std::min(n, size_); }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t n) {
    const std::size_t capacity = std::max({std::size_t{256}, 2 * capacity_, size_ + n});
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kestrel

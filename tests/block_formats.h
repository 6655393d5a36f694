// The block sizes and byte orders every order-sensitive test runs in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::test_util {

// A block size in bytes paired with a byte order; bigEndian false means little-endian.
struct Format {
  std::uint32_t blockSize;
  bool bigEndian;
};

// Builds a readable label, for example {8192, true} gives "8192 big-endian".
inline std::string FormatName(const Format& format) {
  return std::to_string(format.blockSize) + (format.bigEndian ? " big-endian" : " little-endian");
}

// Eight formats: 2048, 4096, 8192 and 16384, each little-endian first and then big-endian. The
// function-local static is built once, on first call, and every caller shares that one vector by
// reference.
inline const std::vector<Format>& AllFormats() {
  static const std::vector<Format> formats = {{2048, false},  {2048, true},  {4096, false},
                                              {4096, true},   {8192, false}, {8192, true},
                                              {16384, false}, {16384, true}};
  return formats;
}

}  // namespace kestrel::test_util

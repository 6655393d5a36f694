// Helpers of the value decoder tests: bytes from hexadecimal text, and one
// value decoded from exactly its own heap bytes (so a read past the value is
// caught by the address sanitizer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/column_decoder.h"

namespace kestrel::testing {

// "78 72 0C" -> {0x78, 0x72, 0x0C}; blanks between bytes are ignored.
inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (char c : hex) {
    int nibble = c >= '0' && c <= '9'   ? c - '0'
                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                        : -1;
    if (nibble < 0) continue;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + nibble));
      high = -1;
    }
  }
  return bytes;
}

inline std::string DecodeBytes(std::int32_t typeNo, const std::vector<std::uint8_t>& bytes,
                               const DecodeContext& context = {}, std::int32_t charsetId = 0) {
  const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  return DecodeColumnValue(typeNo, charsetId, Bytes(exact.data(), exact.size()), context);
}

inline std::string DecodeHex(std::int32_t typeNo, std::string_view hex,
                             const DecodeContext& context = {}, std::int32_t charsetId = 0) {
  return DecodeBytes(typeNo, HexBytes(hex), context, charsetId);
}

}  // namespace kestrel::testing

// Helpers of the value decoder tests: bytes from hexadecimal text, and one
// value decoded from exactly its own heap bytes (so a read past the value is
// caught by the address sanitizer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/hex_text.h"
#include "rows/column_decoder.h"

namespace kestrel::testing {

// "78 72 0C" -> {0x78, 0x72, 0x0C}; blanks between bytes are ignored.
inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
  return ParseHexBytes(hex, /*blanksBetweenPairs=*/true).value();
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

// Bytes as hexadecimal text and back: two upper-case digits a byte when the
// program writes them (RAW values, dump records, escaped bytes, the
// character-set file), either case when it reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Appends two digits for each byte.
inline void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t start = out.size();
  out.resize(start + 2 * bytes.size());
  char* text = out.data() + start;
  for (const std::uint8_t b : bytes) {
    *text++ = kHexDigits[b >> 4];
    *text++ = kHexDigits[b & 0x0F];
  }
}

inline std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  AppendHex(text, bytes);
  return text;
}

// The value of a hexadecimal digit of either case; -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of whole pairs of hexadecimal digits ("C10B1F"; with
// blanksBetweenPairs also "C1 0B\t1F"); nullopt for anything else.
inline std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text,
                                                              bool blanksBetweenPairs = false) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  int high = -1;
  for (const char c : text) {
    if (blanksBetweenPairs && high < 0 && (c == ' ' || c == '\t')) continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

}  // namespace kestrel

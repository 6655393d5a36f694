// Placeholder until the full decoder lands: raw bytes as hexadecimal.
#include "rows/column_decoder.h"

namespace kestrel {

std::string DecodeColumnValue(std::int32_t, std::int32_t, Bytes value, const DecodeContext&) {
  static const char* kHex = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : value) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

bool IsNeverDecodedType(std::int32_t typeNo) {
  switch (typeNo) {
    case 58: case 69: case 105: case 106: case 111: case 112: case 113:
    case 121: case 122: case 123: case 208:
      return true;
    default:
      return false;
  }
}

}  // namespace kestrel

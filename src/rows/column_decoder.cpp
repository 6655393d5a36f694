// DecodeColumnValue: dispatch on TYPE#, and the NUMBER, binary float, RAW and
// character rules (dates and intervals live in datetime_values.cpp).
#include "rows/column_decoder.h"

#include <bit>
#include <cstring>

#include "common/hex_text.h"
#include "dictionary/oracle_types.h"
#include "rows/charset_converter.h"
#include "rows/datetime_values.h"
#include "rows/lob_locator.h"
#include "rows/number_text.h"
#include "rows/unicode_text.h"
#include "rows/value_markers.h"

namespace kestrel {

namespace {

constexpr std::int32_t kCharsetUtf8 = 871;
constexpr std::int32_t kCharsetUtfe = 872;
constexpr std::int32_t kCharsetAl32Utf8 = 873;
constexpr std::int32_t kCharsetAl16Utf16 = 2000;
constexpr std::int32_t kCharsetAl16Utf16Le = 2002;
constexpr std::size_t kMaxUtf16Units = 4001;
constexpr std::uint8_t kNegativeTerminator = 102;
using oracle_type::kBlob;
using oracle_type::kClob;

// Oracle NUMBER: b0 holds sign and base-100 exponent, each following byte one
// base-100 digit (digit + 1 when positive, 101 - digit when negative, with a
// trailing 102 ending a negative number shorter than 20 digits). The text is
// built from the digits themselves, so all of them (up to 40 decimal digits)
// are shown exactly; plain notation runs up to 10^38, NUMBER's precision.
constexpr int kNumberPlainExponent = 38;

void AppendNumber(std::string& out, Bytes value, char decimalSeparator) {
  if (value.empty()) return AppendBadValue(out, "NUMBER has no bytes");
  if (value.size() == 1) {
    out += '0';
    return;
  }
  const std::uint8_t b0 = value[0];
  const bool positive = b0 >= 0x80;
  const int exponent100 = positive ? b0 - 193 : 62 - b0;
  std::size_t end = value.size();
  if (!positive && value[end - 1] == kNegativeTerminator) --end;
  // Two decimal digits per stored byte; a malformed value may be longer than
  // Oracle writes, so the buffer grows with it instead of having a fixed size.
  char fixed[64];
  std::string grown;
  const std::size_t digitCount = 2 * (end - 1);
  char* digits = fixed;
  if (digitCount > sizeof fixed) {
    grown.resize(digitCount);
    digits = grown.data();
  }
  for (std::size_t k = 1; k < end; ++k) {
    const int digit = positive ? value[k] - 1 : 101 - value[k];
    if (digit < 0 || digit > 99) {
      return AppendBadValue(
          out, positive ? "NUMBER digit byte outside 1..100" : "NUMBER digit byte outside 2..101");
    }
    digits[2 * (k - 1)] = static_cast<char>('0' + digit / 10);
    digits[2 * (k - 1) + 1] = static_cast<char>('0' + digit % 10);
  }
  // value = 0.d1d2.. x 100^(exponent100 + 1) = 0.d1d2.. x 10^(2 * exponent100 + 2)
  AppendDecimalDigitsText(out, !positive, std::string_view(digits, digitCount), 2 * exponent100 + 2,
                          kNumberPlainExponent, decimalSeparator);
}

// BINARY_FLOAT / BINARY_DOUBLE: IEEE bits stored most significant byte first
// with the sign bit set for positive numbers and all bits inverted for
// negative ones, so the bytes sort like the numbers. In a big-endian set the
// stored bytes are reversed. A double shows its shortest round-trip digits; a
// float is widened and shows 15 digits.
template <typename Float, typename Bits>
void AppendBinaryFloat(std::string& out, Bytes value, const DecodeContext& context,
                       const char* typeName) {
  if (value.size() < sizeof(Bits)) return AppendTooShort(out, typeName, sizeof(Bits), value.size());
  const ByteOrder storedOrder =
      context.order == ByteOrder::kBig ? ByteOrder::kLittle : ByteOrder::kBig;
  Bits bits = static_cast<Bits>(*ByteView(value, storedOrder).unsignedAt(0, sizeof(Bits)));
  constexpr Bits kSignBit = Bits{1} << (8 * sizeof(Bits) - 1);
  bits = (bits & kSignBit) ? static_cast<Bits>(bits & ~kSignBit) : static_cast<Bits>(~bits);
  const Float number = std::bit_cast<Float>(bits);
  if constexpr (sizeof(Float) == sizeof(double)) {
    AppendShortestNumberText(out, number, context.decimalSeparator);
  } else {
    AppendNumberText(out, static_cast<double>(number), context.decimalSeparator);
  }
}

void AppendRaw(std::string& out, Bytes value) { AppendHex(out, value); }

Bytes BeforeFirstZeroByte(Bytes value) {
  if (value.empty()) return value;
  const void* zero = std::memchr(value.data(), 0, value.size());
  if (!zero) return value;
  return value.first(
      static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - value.data()));
}

// UTF-16LE text ends at its first zero character, not at its first zero byte
// (every ASCII character has one).
Bytes BeforeFirstZeroUnit16(Bytes value) {
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    if (value[i] == 0 && value[i + 1] == 0) return value.first(i);
  }
  return value;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

void AppendCharacters(std::string& out, std::int32_t charsetId, Bytes value,
                      const DecodeContext& context) {
  switch (charsetId) {
    case kCharsetUtf8:
      // CESU-8: characters beyond U+FFFF are stored as two surrogates.
      return AppendCesu8AsUtf8(out, BeforeFirstZeroByte(value));
    case kCharsetUtfe:
    case kCharsetAl32Utf8:
      return AppendCheckedUtf8(out, BeforeFirstZeroByte(value));
    case kCharsetAl16Utf16: {
      const std::size_t start = out.size();
      AppendUtf16BeAsUtf8(out, value, kMaxUtf16Units);
      // Blanks and control characters are ASCII, so trimming bytes is exact.
      std::size_t end = out.size();
      while (end > start && IsBlankOrControl(out[end - 1])) --end;
      std::size_t first = start;
      while (first < end && IsBlankOrControl(out[first])) ++first;
      out.resize(end);
      out.erase(start, first - start);
      return;
    }
    default: {
      const Bytes text = charsetId == kCharsetAl16Utf16Le ? BeforeFirstZeroUnit16(value)
                                                          : BeforeFirstZeroByte(value);
      if (context.charsets) return context.charsets->AppendUtf8(charsetId, text, out);
      out.append(reinterpret_cast<const char*>(text.data()), text.size());
    }
  }
}

// A LOB column's locator: its inline data as text (CLOB, NCLOB) or
// hexadecimal (BLOB), the out-of-row marker, or a bad-value marker.
void AppendLob(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
               const DecodeContext& context) {
  const LobLocator locator = ReadLobLocator(value);
  switch (locator.place) {
    case LobPlace::kMalformed:
      return AppendBadValue(out, locator.problem);
    case LobPlace::kOutOfRow:
      out += kLobOutOfRowText;
      return;
    case LobPlace::kInline:
      break;
  }
  AppendLobData(out, typeNo, charsetId, locator.data, context);
}

}  // namespace

void AppendLobData(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes data,
                   const DecodeContext& context) {
  if (typeNo == kBlob) return AppendRaw(out, data);
  if (LobTextIsUtf16(charsetId)) return AppendWholeUtf16BeAsUtf8(out, data);
  // Data in a single-byte set has no terminator: every byte is converted.
  if (context.charsets) return context.charsets->AppendUtf8(charsetId, data, out);
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
}

bool IsLobType(std::int32_t typeNo) { return typeNo == kClob || typeNo == kBlob; }

void AppendColumnValue(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                       const DecodeContext& context) {
  switch (typeNo) {
    case 1:
    case 8:  // LONG: stored like VARCHAR2, only longer
    case 96:
      return AppendCharacters(out, charsetId, value, context);
    case 2:
      return AppendNumber(out, value, context.decimalSeparator);
    case 12:
      return AppendDateText(out, value);
    case 23:
    case 24:  // LONG RAW
      return AppendRaw(out, value);
    case 100:
      return AppendBinaryFloat<float, std::uint32_t>(out, value, context, "BINARY_FLOAT");
    case 101:
      return AppendBinaryFloat<double, std::uint64_t>(out, value, context, "BINARY_DOUBLE");
    case 180:
    case 231:
      return AppendTimestampText(out, value, context.decimalSeparator);
    case 181:
      return AppendTimestampTzText(out, value, context.decimalSeparator);
    case 182:
      return AppendYearToMonthText(out, value);
    case 183:
      return AppendDayToSecondText(out, value, context.decimalSeparator);
    case kClob:
    case kBlob:
      return AppendLob(out, typeNo, charsetId, value, context);
    default:
      if (IsNeverDecodedType(typeNo)) {
        out += "<NULL>";
        return;
      }
      out += "type not support";
      AppendDecimal(out, typeNo);
  }
}

std::string DecodeColumnValue(std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                              const DecodeContext& context) {
  std::string text;
  AppendColumnValue(text, typeNo, charsetId, value, context);
  return text;
}

bool IsWalkedAsNull(std::int32_t typeNo, bool dumpMode) {
  return IsNeverDecodedType(typeNo) || (dumpMode && IsLobType(typeNo));
}

bool IsNeverDecodedType(std::int32_t typeNo) {
  switch (typeNo) {
    case 58:
    case 69:
    case 105:
    case 106:
    case 111:
    case 121:
    case 122:
    case 123:
    case 208:
      return true;
    default:
      return false;
  }
}

}  // namespace kestrel

// DecodeColumnValue: dispatch on TYPE#, and the NUMBER, binary float, RAW and
// character rules (dates and intervals live in datetime_values.cpp).
#include "rows/column_decoder.h"

#include <cstring>
#include <vector>

#include "common/hex_text.h"
#include "rows/charset_converter.h"
#include "rows/lob_store.h"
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
// AL24UTFFSS: UTF-8 of Unicode 1.1 (at most 3 bytes a character); checked
// like AL32UTF8 so an ill-formed sequence is U+FFFD, never passed through.
constexpr std::int32_t kCharsetAl24Utffss = 870;
constexpr std::int32_t kCharsetAl16Utf16 = 2000;
constexpr std::int32_t kCharsetAl16Utf16Le = 2002;
constexpr std::size_t kMaxUtf16Units = 4001;
// A LOB locator's "Byte Length" of UCS-2 data.
constexpr std::uint16_t kUcs2Bytes = 2;
constexpr std::uint8_t kNegativeTerminator = 102;
constexpr std::int32_t kTypeClob = 112;  // CLOB and NCLOB
constexpr std::int32_t kTypeBlob = 113;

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
    case kCharsetAl24Utffss:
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

// Each check below says whether stored bytes are a sound value of their type,
// without making any text; the display functions make the same judgement, so
// a value found unsound gets its reason from the marker they write.

bool NumberIsSound(Bytes value) {
  if (value.empty()) return false;
  if (value.size() == 1) return true;
  const bool positive = value[0] >= 0x80;
  std::size_t end = value.size();
  if (!positive && value[end - 1] == kNegativeTerminator) --end;
  for (std::size_t k = 1; k < end; ++k) {
    const int digit = positive ? value[k] - 1 : 101 - value[k];
    if (digit < 0 || digit > 99) return false;
  }
  return true;
}

constexpr std::size_t kDateLength = 7;
constexpr std::size_t kFractionLength = 11;

bool TimestampIsSound(Bytes value) {
  if (value.size() == kDateLength) return true;
  if (value.size() < kFractionLength) return false;
  return *ByteView(value, ByteOrder::kBig).u32(kDateLength) <= 999999999u;
}

// The display text of a stored value of a fixed-layout type (numbers, dates,
// intervals, RAW), made from its stored bytes.
void AppendStoredText(std::string& out, std::int32_t typeNo, Bytes value, char decimalSeparator) {
  switch (typeNo) {
    case 2:
      return AppendNumber(out, value, decimalSeparator);
    case 12:
      return AppendDateText(out, value);
    case 23:
    case 24:
      return AppendRaw(out, value);
    case 180:
    case 231:
      return AppendTimestampText(out, value, decimalSeparator);
    case 181:
      return AppendTimestampTzText(out, value, decimalSeparator);
    case 182:
      return AppendYearToMonthText(out, value);
    case 183:
      return AppendDayToSecondText(out, value, decimalSeparator);
    default:
      return;
  }
}

constexpr std::string_view kBadValueStart = "<bad value: ";

// Keeps value as its stored bytes when the display text judges them sound,
// else as undecodable with the marker's reason.
void SetStoredOrUndecodable(Value& out, ValueKind kind, std::int32_t typeNo, Bytes value,
                            bool sound) {
  if (sound) return out.setStored(kind, typeNo, value);
  std::string text;
  AppendStoredText(text, typeNo, value, '.');
  if (text.size() > kBadValueStart.size() + 1 && text.starts_with(kBadValueStart)) {
    return out.setUndecodable(
        typeNo, std::string_view(text).substr(kBadValueStart.size(),
                                              text.size() - kBadValueStart.size() - 1),
        value);
  }
  out.setStored(kind, typeNo, value);
}

// Whether the display text of a stored value of the rarer types carries no
// marker; those types are judged by making it.
bool DisplaysSound(std::int32_t typeNo, Bytes value) {
  thread_local std::string probe;
  probe.clear();
  AppendStoredText(probe, typeNo, value, '.');
  return !probe.starts_with(kBadValueStart);
}

template <typename Bits>
void SetBinaryFloat(Value& out, ValueKind kind, std::int32_t typeNo, Bytes value,
                    const DecodeContext& context, const char* typeName) {
  if (value.size() < sizeof(Bits)) {
    std::string reason;
    AppendTooShort(reason, typeName, sizeof(Bits), value.size());
    return out.setUndecodable(
        typeNo, std::string_view(reason).substr(kBadValueStart.size(),
                                                reason.size() - kBadValueStart.size() - 1),
        value);
  }
  // Kept in the order Oracle writes them; a big-endian set stores them reversed.
  std::uint8_t bytes[sizeof(Bits)];
  for (std::size_t k = 0; k < sizeof(Bits); ++k) {
    bytes[k] = context.order == ByteOrder::kBig ? value[sizeof(Bits) - 1 - k] : value[k];
  }
  out.setStored(kind, typeNo, Bytes(bytes, sizeof(Bits)));
}

// A LOB column's locator: its inline data, the data read from the LOB
// segment when the context's store has it, or out of row.
void DecodeLob(Value& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
               const DecodeContext& context, std::int32_t intColNo) {
  const LobLocator locator = ReadLobLocator(value);
  const bool isText = typeNo == kTypeClob;
  switch (locator.place) {
    case LobPlace::kMalformed:
      return out.setUndecodable(typeNo, locator.problem, value);
    case LobPlace::kInline: {
      Bytes data = locator.data;
      const bool utf16 = LobTextIsUtf16(charsetId) || locator.bytesPerCharacter == kUcs2Bytes;
      if (isText && utf16 && context.lobs != nullptr && context.lobs->littleEndianText(intColNo)) {
        // LOB$ PROPERTY 0x200: the UTF-16 data is stored low byte first.
        thread_local std::vector<std::uint8_t> swapped;
        swapped.assign(data.begin(), data.end());
        SwapUtf16Units(swapped);
        data = swapped;
      }
      return AppendLobContent(out.startLob(typeNo, LobState::kWhole, isText), typeNo, charsetId,
                              data, context, locator.bytesPerCharacter);
    }
    case LobPlace::kOutOfRow:
      break;
  }
  if (context.lobs != nullptr && intColNo != 0) {
    thread_local std::vector<std::uint8_t> data;
    data.clear();
    const LobFetch fetched = context.lobs->fetch(intColNo, value, data);
    if (fetched != LobFetch::kNotMapped) {
      const LobState state = fetched == LobFetch::kCut ? LobState::kCut : LobState::kWhole;
      return AppendLobContent(out.startLob(typeNo, state, isText), typeNo, charsetId, data,
                              context, locator.bytesPerCharacter);
    }
  }
  out.startLob(typeNo, LobState::kOutOfRow, isText);
}

}  // namespace

void AppendLobContent(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes data,
                      const DecodeContext& context, std::uint16_t bytesPerCharacter) {
  if (typeNo == kTypeBlob) {
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return;
  }
  if (LobTextIsUtf16(charsetId) || bytesPerCharacter == kUcs2Bytes) {
    return AppendWholeUtf16BeAsUtf8(out, data);
  }
  // Data in a single-byte set has no terminator: every byte is converted.
  if (context.charsets) return context.charsets->AppendUtf8(charsetId, data, out);
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
}

void AppendLobData(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes data,
                   const DecodeContext& context) {
  if (typeNo == kTypeBlob) return AppendRaw(out, data);
  AppendLobContent(out, typeNo, charsetId, data, context);
}

bool IsLobType(std::int32_t typeNo) { return typeNo == kTypeClob || typeNo == kTypeBlob; }

void DecodeValue(Value& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                 const DecodeContext& context, std::int32_t intColNo) {
  switch (typeNo) {
    case 1:
    case 8:  // LONG: stored like VARCHAR2, only longer
    case 96:
      AppendCharacters(out.startText(typeNo), charsetId, value, context);
      return out.finishText(value);
    case 2:
      return SetStoredOrUndecodable(out, ValueKind::kNumber, typeNo, value, NumberIsSound(value));
    case 12:
      return SetStoredOrUndecodable(out, ValueKind::kDateTime, typeNo, value,
                                    value.size() >= kDateLength);
    case 23:
    case 24:  // LONG RAW
      return out.setStored(ValueKind::kBytes, typeNo, value);
    case 100:
      return SetBinaryFloat<std::uint32_t>(out, ValueKind::kBinaryFloat, typeNo, value, context,
                                           "BINARY_FLOAT");
    case 101:
      return SetBinaryFloat<std::uint64_t>(out, ValueKind::kBinaryDouble, typeNo, value, context,
                                           "BINARY_DOUBLE");
    case 180:
    case 231:
      return SetStoredOrUndecodable(out, ValueKind::kDateTime, typeNo, value,
                                    TimestampIsSound(value));
    case 181:
      return SetStoredOrUndecodable(out, ValueKind::kDateTime, typeNo, value,
                                    DisplaysSound(typeNo, value));
    case 182:
      return SetStoredOrUndecodable(out, ValueKind::kYearToMonth, typeNo, value,
                                    DisplaysSound(typeNo, value));
    case 183:
      return SetStoredOrUndecodable(out, ValueKind::kDayToSecond, typeNo, value,
                                    DisplaysSound(typeNo, value));
    case kTypeClob:
    case kTypeBlob:
      return DecodeLob(out, typeNo, charsetId, value, context, intColNo);
    default:
      if (IsNeverDecodedType(typeNo)) return out.setNull();
      return out.setUnsupported(typeNo);
  }
}

void AppendValueText(std::string& out, const Value& value, char decimalSeparator) {
  switch (value.kind()) {
    case ValueKind::kNull:
      out += "<NULL>";
      return;
    case ValueKind::kText:
      out += value.text();
      return;
    case ValueKind::kNumber:
    case ValueKind::kDateTime:
    case ValueKind::kYearToMonth:
    case ValueKind::kDayToSecond:
    case ValueKind::kBytes:
      return AppendStoredText(out, value.oracleType(), value.storedBytes(), decimalSeparator);
    case ValueKind::kBinaryFloat:
      return AppendNumberText(out, value.binaryNumber(), decimalSeparator);
    case ValueKind::kBinaryDouble:
      return AppendShortestNumberText(out, value.binaryNumber(), decimalSeparator);
    case ValueKind::kLob:
      if (value.lobState() == LobState::kOutOfRow) {
        out += kLobOutOfRowText;
        return;
      }
      if (value.lobIsText()) {
        out += value.text();
      } else {
        AppendRaw(out, value.bytes());
      }
      if (value.lobState() == LobState::kCut) out += kLobCutText;
      return;
    case ValueKind::kUndecodable:
      return AppendBadValue(out, value.reason());
    case ValueKind::kUnsupported:
      out += "type not support";
      AppendDecimal(out, value.oracleType());
      return;
    case ValueKind::kLost:
      out += kLostValuePrefix;
      out += value.reason();
      out += '>';
      return;
  }
}

std::string ValueText(const Value& value, char decimalSeparator) {
  std::string text;
  AppendValueText(text, value, decimalSeparator);
  return text;
}

void AppendColumnValue(std::string& out, std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                       const DecodeContext& context) {
  thread_local Value decoded;
  DecodeValue(decoded, typeNo, charsetId, value, context);
  AppendValueText(out, decoded, context.decimalSeparator);
}

std::string DecodeColumnValue(std::int32_t typeNo, std::int32_t charsetId, Bytes value,
                              const DecodeContext& context) {
  std::string text;
  AppendColumnValue(text, typeNo, charsetId, value, context);
  return text;
}

bool IsWalkedAsNull(std::int32_t typeNo, bool /*dumpRecords*/) { return IsNeverDecodedType(typeNo); }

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

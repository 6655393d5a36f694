// Oracle value encodings for the builder: base-100 NUMBER, excess-coded
// date and interval fields, order-preserving binary floats, and character
// data converted from UTF-8 with iconv.
#include "oragen/values.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <string>

namespace oragen {

namespace {

// 20 base-100 mantissa bytes hold 40 decimal digits.
constexpr std::size_t kMaxMantissaBytes = 20;
// For negative numbers, 62 − exponent maps this range to 127 down to 0.
constexpr int kSmallestExponent = -65;  // b0 = 0x80 for positive numbers
constexpr int kLargestExponent = 62;    // b0 = 0xFF
// 32-bit interval fields are stored with 2^31 added, so any value in [−2^31, 2^31 − 1] fits.
constexpr std::int64_t kExcess32 = std::int64_t{1} << 31;

[[noreturn]] void Fail(const std::string& what) { throw std::invalid_argument(what); }

void PutU32BigEndian(ValueBytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The value plus excess must fit one byte. For example, hour 9 with excess 1 is stored as 10.
std::uint8_t Excess(int value, int excess, const char* field) {
  const int stored = value + excess;
  if (stored < 0 || stored > 255) Fail(std::string(field) + " out of range");
  return static_cast<std::uint8_t>(stored);
}

std::uint32_t Excess32(std::int64_t value, const char* field) {
  const std::int64_t stored = value + kExcess32;
  if (stored < 0 || stored > 0xFFFFFFFFLL) Fail(std::string(field) + " out of range");
  return static_cast<std::uint32_t>(stored);
}

template <typename Bits>
ValueBytes EncodeFloatBits(Bits bits, Endian endian) {
  constexpr Bits kSignBit = Bits{1} << (8 * sizeof(Bits) - 1);
  // Positive values get the sign bit set and negative ones have every bit flipped, so the bytes
  // compare in the same order as the values. For example, 1.0f (0x3F800000) becomes 0xBF800000 and
  // −1.0f (0xBF800000) becomes 0x407FFFFF.
  bits = (bits & kSignBit) ? static_cast<Bits>(~bits) : static_cast<Bits>(bits | kSignBit);
  ValueBytes bytes;
  for (int shift = 8 * sizeof(Bits) - 8; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  if (endian == Endian::kBig) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

}  // namespace

// This accepts an optional sign, digits with at most one point, and an optional e/E exponent.
// Anything else fails.
ValueBytes EncodeNumber(std::string_view decimal, NegativeTerminator terminator) {
  std::string_view text = decimal;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Significant digits D and exponent p with value = 0.D x 10^p.
  std::string digits;
  // Leading zeros count here too; they are taken off p once the first nonzero digit is found.
  int integerDigits = 0;
  bool seenPoint = false, seenDigit = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      digits += c;
      if (!seenPoint) ++integerDigits;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!seenDigit) Fail("not a number: " + std::string(decimal));
  long long exponent10 = 0;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') Fail("not a number: " + std::string(decimal));
    std::string_view exponentText = text.substr(i + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    auto parsed =
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent10);
    // The exponent is bounded so that p cannot overflow; the real range check follows once p is
    // known.
    if (parsed.ec != std::errc() || parsed.ptr != exponentText.data() + exponentText.size() ||
        exponentText.empty() || exponent10 < -100000 || exponent10 > 100000) {
      Fail("not a number: " + std::string(decimal));
    }
  }
  long long p = integerDigits + exponent10;
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  // All zeros, with any sign or exponent, encode as the single byte 0x80.
  if (firstNonZero == std::string::npos) return {0x80};
  digits.erase(0, firstNonZero);
  p -= static_cast<long long>(firstNonZero);
  // A nonzero digit exists at this point, so find_last_not_of cannot return npos.
  digits.erase(digits.find_last_not_of('0') + 1);

  // Align to base 100: an even p, then whole pairs of digits.
  if (p % 2 != 0) {
    digits.insert(digits.begin(), '0');
    p += 1;
  }
  if (digits.size() % 2 != 0) digits += '0';
  const std::size_t pairs = digits.size() / 2;
  // Excess digits fail here; nothing is rounded.
  if (pairs > kMaxMantissaBytes) Fail("more than 40 significant digits: " + std::string(decimal));
  const long long exponent = p / 2 - 1;
  if (exponent < kSmallestExponent || exponent > kLargestExponent) {
    Fail("number out of range: " + std::string(decimal));
  }

  ValueBytes bytes;
  // Continuing the example, 193 + 1 gives 0xC2 and the pairs 01 23 45 give 02 18 2E. For
  // "−123.45", 62 − 1 gives 0x3D and 101 − pair gives 64 4E 38.
  bytes.push_back(static_cast<std::uint8_t>(negative ? 62 - exponent : 193 + exponent));
  for (std::size_t k = 0; k < pairs; ++k) {
    const int digit = (digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0');
    bytes.push_back(static_cast<std::uint8_t>(negative ? 101 - digit : digit + 1));
  }
  // The 102 terminator is added only to negatives shorter than 20 mantissa bytes, and only in
  // kWhenShort mode.
  if (negative && pairs < kMaxMantissaBytes && terminator == NegativeTerminator::kWhenShort) {
    bytes.push_back(102);
  }
  return bytes;
}

ValueBytes EncodeDate(const DateTime& time) {
  // Year 0 is rejected. For negative years both halves truncate toward zero: −4712 gives −47 and
  // −12, stored as 53 and 88. 2026 gives 120 and 126.
  if (time.year == 0 || time.year < -4712 || time.year > 9999) Fail("year out of range");
  // Month and day are stored as they are and hour, minute and second plus one. Beyond fitting a
  // byte, no field is checked against the calendar.
  return {Excess(time.year / 100, 100, "year"), Excess(time.year % 100, 100, "year"),
          Excess(time.month, 0, "month"),       Excess(time.day, 0, "day"),
          Excess(time.hour, 1, "hour"),         Excess(time.minute, 1, "minute"),
          Excess(time.second, 1, "second")};
}

ValueBytes EncodeTimestamp(const DateTime& time, bool withFraction) {
  ValueBytes bytes = EncodeDate(time);
  // The fraction is nanoseconds in four big-endian bytes; its range is not checked.
  if (withFraction) PutU32BigEndian(bytes, time.nanoseconds);
  return bytes;
}

ValueBytes EncodeTimestampTz(const DateTime& utc, int offsetMinutes) {
  ValueBytes bytes = EncodeTimestamp(utc, true);
  // The time is already UTC. Both offset parts truncate toward zero, so −330 minutes gives −5 and
  // −30, stored as 15 and 30.
  bytes.push_back(Excess(offsetMinutes / 60, 20, "offset hours"));
  bytes.push_back(Excess(offsetMinutes % 60, 60, "offset minutes"));
  return bytes;
}

// Years take 4 big-endian bytes with 2^31 added; months take one byte plus 60.
ValueBytes EncodeIntervalYearToMonth(std::int64_t years, int months) {
  ValueBytes bytes;
  PutU32BigEndian(bytes, Excess32(years, "years"));
  bytes.push_back(Excess(months, 60, "months"));
  return bytes;
}

ValueBytes EncodeIntervalDayToSecond(std::int64_t days, int hours, int minutes, int seconds,
                                     std::int64_t nanoseconds) {
  ValueBytes bytes;
  PutU32BigEndian(bytes, Excess32(days, "days"));
  bytes.push_back(Excess(hours, 60, "hours"));
  bytes.push_back(Excess(minutes, 60, "minutes"));
  bytes.push_back(Excess(seconds, 60, "seconds"));
  // Nanoseconds use the same 2^31 excess as days.
  PutU32BigEndian(bytes, Excess32(nanoseconds, "nanoseconds"));
  return bytes;
}

ValueBytes EncodeBinaryFloat(float value, Endian endian) {
  return EncodeFloatBits(std::bit_cast<std::uint32_t>(value), endian);
}

ValueBytes EncodeBinaryDouble(double value, Endian endian) {
  return EncodeFloatBits(std::bit_cast<std::uint64_t>(value), endian);
}

// Each pair of characters must parse completely as one hex byte, in either case. An empty string
// gives no bytes.
ValueBytes EncodeRawHex(std::string_view hex) {
  if (hex.size() % 2 != 0) Fail("odd number of hex digits");
  ValueBytes bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    std::uint8_t byte = 0;
    auto parsed = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
    if (parsed.ec != std::errc() || parsed.ptr != hex.data() + i + 2) Fail("bad hex digits");
    bytes.push_back(byte);
  }
  return bytes;
}

namespace {

// CESU-8, as Oracle's UTF8 stores text: a character beyond U+FFFF (four
// UTF-8 bytes) becomes its two UTF-16 surrogates, three bytes each.
ValueBytes EncodeCesu8(std::string_view utf8) {
  ValueBytes bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    // ASCII and two- and three-byte sequences are copied byte by byte. A four-byte lead without
    // three more bytes after it is also copied unchanged, and continuation bytes are never
    // checked.
    if (lead < 0xF0 || i + 3 >= utf8.size()) {
      bytes.push_back(lead);
      ++i;
      continue;
    }
    std::uint32_t codePoint = lead & 0x07;
    for (std::size_t k = 1; k <= 3; ++k) {
      codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    }
    // For example, U+1F600 gives the surrogates D83D and DE00, written as ED A0 BD ED B8 80.
    const std::uint32_t units[2] = {0xD800 + ((codePoint - 0x10000) >> 10),
                                    0xDC00 + ((codePoint - 0x10000) & 0x3FF)};
    for (std::uint32_t unit : units) {
      bytes.push_back(static_cast<std::uint8_t>(0xE0 | (unit >> 12)));
      bytes.push_back(static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
      bytes.push_back(static_cast<std::uint8_t>(0x80 | (unit & 0x3F)));
    }
    i += 4;
  }
  return bytes;
}

}  // namespace

// 871 is re-encoded as CESU-8, 873 copies the UTF-8 unchanged, the listed ids go through iconv,
// and any other id throws.
ValueBytes EncodeCharacters(std::string_view utf8, int charsetId) {
  switch (charsetId) {
    case 871:
      return EncodeCesu8(utf8);
    case 873:
      return ValueBytes(utf8.begin(), utf8.end());
    case 2000:
      return EncodeWithIconv(utf8, "UTF-16BE");
    case 852:
      return EncodeWithIconv(utf8, "GBK");
    case 1:
      return EncodeWithIconv(utf8, "US-ASCII");
    case 31:
      return EncodeWithIconv(utf8, "ISO-8859-1");
    case 178:
      return EncodeWithIconv(utf8, "CP1252");
    default:
      Fail("no encoder for character set " + std::to_string(charsetId));
  }
}

ValueBytes EncodeWithIconv(std::string_view utf8, const char* iconvName) {
  iconv_t handle = iconv_open(iconvName, "UTF-8");
  if (handle == reinterpret_cast<iconv_t>(-1)) Fail(std::string("iconv cannot open ") + iconvName);
  // A writable copy of the input is made for iconv's non-const input pointer.
  std::string input(utf8);
  // Four bytes per input byte, plus slack, covers the listed targets. None of them needs more than
  // two bytes per UTF-8 byte.
  std::string output(input.size() * 4 + 16, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
  // The call without input flushes any final shift sequence and reports a failure of its own.
  const bool flushed =
      iconv(handle, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(handle);
  // An unconvertible character, a truncated sequence or a full buffer all end up as this one
  // error.
  if (result == static_cast<std::size_t>(-1) || !flushed) {
    Fail(std::string("text not representable in ") + iconvName);
  }
  // Only the bytes iconv produced are kept, from the start of the buffer up to the out pointer.
  return ValueBytes(output.data(), out);
}

// Offsets and flag values: docs/format/lobs.md (header [DUMP S7, S9], BasicFile
// inode [DUMP S7, S8], SecureFile header [CDC]).
ValueBytes EncodeLobLocator(const LobLocatorDef& locator) {
  const bool inRow = locator.storage != LobStorage::kDisabledInRow;
  // Twenty bytes follow in all: fixed bytes, then the type (2 for CLOB, 1 for BLOB), the in-row
  // flag, the two-byte-CLOB flag, the character width and the 48-bit lobId. With storage in row
  // disabled, the locator ends there.
  ValueBytes bytes = {0x00, 0x54, 0x00, 0x01};
  bytes.push_back(locator.clob ? 0x02 : 0x01);
  bytes.push_back(inRow ? 0x0C : 0x08);
  bytes.push_back(locator.clob && locator.twoByteData ? 0x80 : 0x00);
  bytes.push_back(0x00);
  bytes.push_back(0x00);
  bytes.push_back(locator.twoByteData ? 0x02 : 0x01);
  bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x01});
  // Only the low 48 bits of lobId are written, high byte first.
  for (int shift = 40; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(locator.lobId >> shift));
  }
  if (!inRow) return bytes;

  ValueBytes inode;  // from the inode flags on (offset 22)
  switch (locator.storage) {
    case LobStorage::kBasicFileInline:
    case LobStorage::kBasicFileChunks: {
      const bool inlineData = locator.storage == LobStorage::kBasicFileInline;
      if (locator.data.size() > 0xFFFF) Fail("inline LOB data longer than 65535 bytes");
      inode.push_back(inlineData ? 0x09 : 0x05);  // valid + data in row, or valid + chunk list
      inode.push_back(0x00);
      // The chunk-list form stores the count of full blocks and the bytes used in the last one;
      // the inline form stores 0 and the data length.
      PutU32BigEndian(inode, inlineData ? 0 : locator.fullBlocks);
      const auto length =
          static_cast<std::uint16_t>(inlineData ? locator.data.size() : locator.lastBlockBytes);
      inode.push_back(static_cast<std::uint8_t>(length >> 8));
      inode.push_back(static_cast<std::uint8_t>(length));
      inode.insert(inode.end(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x01});  // version
      if (inlineData) {
        inode.insert(inode.end(), locator.data.begin(), locator.data.end());
      } else {
        // Each chunk address takes four big-endian bytes, in the order given.
        for (std::uint32_t chunk : locator.chunks) PutU32BigEndian(inode, chunk);
      }
      break;
    }
    case LobStorage::kSecureFileInline:
    case LobStorage::kSecureFileExtents: {
      const bool inlineData = locator.storage == LobStorage::kSecureFileInline;
      const std::uint64_t length = inlineData ? locator.data.size() : locator.length;
      // width is the fewest bytes, 1 to 4, that hold the length. For example, 70000 (0x11170)
      // needs 3, and 0 still takes 1; width − 1 is stored.
      std::size_t width = 1;
      while (width < 4 && (length >> (8 * width)) != 0) ++width;
      if ((length >> (8 * width)) != 0) Fail("SecureFile LOB data longer than 4 length bytes hold");
      inode.push_back(inlineData ? 0x08 : 0x40);  // flag word 0x0800 or 0x4000
      inode.push_back(0x00);
      inode.insert(inode.end(), {0x00, 0x00});
      inode.push_back(static_cast<std::uint8_t>(width - 1));
      inode.push_back(locator.secureSkip);
      for (std::size_t k = width; k-- > 0;)
        inode.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
      // secureSkip zero bytes follow the length, and the count itself is stored just before the
      // length.
      inode.insert(inode.end(), locator.secureSkip, 0x00);
      if (inlineData) {
        inode.insert(inode.end(), locator.data.begin(), locator.data.end());
      } else if (locator.extents.empty()) {
        inode.push_back(0x00);  // one extent: flag, block address, block count
        PutU32BigEndian(inode, 0x01000100);
        inode.push_back(0x01);
      } else {
        for (const auto& [rdba, blocks] : locator.extents) {
          // A block count above 255 sets the 0x20 flag and is written in two bytes.
          const bool wide = blocks > 0xFF;
          inode.push_back(wide ? 0x20 : 0x00);  // 0x20: a 2-byte block count
          PutU32BigEndian(inode, rdba);
          if (wide) inode.push_back(static_cast<std::uint8_t>(blocks >> 8));
          inode.push_back(static_cast<std::uint8_t>(blocks));
        }
      }
      break;
    }
    case LobStorage::kDisabledInRow:
      break;
  }
  const std::size_t inodeSize = 2 + inode.size();  // the size field counts itself
  if (inodeSize > 0xFFFF) Fail("LOB inode longer than 65535 bytes");
  // For example, an 18-byte inode is preceded by the size 20 in two big-endian bytes.
  bytes.push_back(static_cast<std::uint8_t>(inodeSize >> 8));
  bytes.push_back(static_cast<std::uint8_t>(inodeSize));
  bytes.insert(bytes.end(), inode.begin(), inode.end());
  return bytes;
}

}  // namespace oragen

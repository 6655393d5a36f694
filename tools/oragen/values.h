// Column values encoded the way Oracle stores them (NUMBER, DATE, TIMESTAMP,
// intervals, binary floats, RAW, character data), for building row blocks and
// for tests. Invalid input throws std::invalid_argument.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "oragen/block_writer.h"

namespace oragen {

using ValueBytes = std::vector<std::uint8_t>;

// Whether a negative NUMBER gets the terminator byte 102. Oracle adds it when
// the mantissa is shorter than 20 bytes (kWhenShort); kNever leaves it out.
enum class NegativeTerminator { kWhenShort, kNever };

// NUMBER from decimal text: optional sign, digits with an optional point and
// an optional exponent ("-12.5", "0.00001", "9.87E17"). Zero is the single byte
// 0x80. Up to 40 significant digits (20 mantissa bytes); the magnitude must lie
// between 1E-130 and below 1E126.
ValueBytes EncodeNumber(std::string_view decimal,
                        NegativeTerminator terminator = NegativeTerminator::kWhenShort);

struct DateTime {
  int year = 1;  // ..., -2, -1 (1 BC), 1, ...; -4712 .. 9999
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanoseconds = 0;
};

// DATE: 7 bytes, century + 100, year of century + 100, month, day, hour + 1,
// minute + 1, second + 1 (nanoseconds ignored).
ValueBytes EncodeDate(const DateTime& time);
// TIMESTAMP: the 7 DATE bytes, plus the nanoseconds big-endian when
// withFraction (11 bytes; Oracle drops them when they are zero).
ValueBytes EncodeTimestamp(const DateTime& time, bool withFraction);
// TIMESTAMP WITH TIME ZONE: 11 bytes of the UTC time, then offset hours + 20
// and offset minutes + 60 (both carrying the offset's sign), 13 bytes.
ValueBytes EncodeTimestampTz(const DateTime& utc, int offsetMinutes);

// INTERVAL YEAR TO MONTH: years + 2^31 big-endian, months + 60 (5 bytes).
ValueBytes EncodeIntervalYearToMonth(std::int64_t years, int months);
// INTERVAL DAY TO SECOND: days + 2^31, hours + 60, minutes + 60, seconds + 60,
// nanoseconds + 2^31 (11 bytes). All parts share the interval's sign.
ValueBytes EncodeIntervalDayToSecond(std::int64_t days, int hours, int minutes, int seconds,
                                     std::int64_t nanoseconds);

// BINARY_FLOAT / BINARY_DOUBLE: IEEE bits most significant byte first, sign
// bit set for positive values, every bit inverted for negative ones; the
// bytes reversed in a big-endian datafile set.
ValueBytes EncodeBinaryFloat(float value, Endian endian);
ValueBytes EncodeBinaryDouble(double value, Endian endian);

// RAW from hexadecimal text ("01ABff").
ValueBytes EncodeRawHex(std::string_view hex);

// How a LOB column value (a locator, docs/format/lobs.md) keeps its data.
enum class LobStorage {
  kBasicFileInline,    // 36-byte BasicFile header, then the data
  kSecureFileInline,   // SecureFile header (1..4-byte length at 28), then the data
  kDisabledInRow,      // DISABLE STORAGE IN ROW: the 20-byte locator alone
  kBasicFileChunks,    // storage in row enabled, data out of line: chunk addresses at 36
  kSecureFileExtents,  // SecureFile header with an extent list (out of line)
};

struct LobLocatorDef {
  LobStorage storage = LobStorage::kBasicFileInline;
  bool clob = true;                     // type flag 02 (CLOB, NCLOB) or 01 (BLOB)
  bool twoByteData = false;             // UCS-2 data: byte length 2 and the varying-width flag
  std::uint64_t lobId = 1;              // the low 6 bytes of the 10-byte LOB id
  ValueBytes data{};                    // inline data (already in its stored encoding)
  std::vector<std::uint32_t> chunks{};  // kBasicFileChunks: chunk block addresses
  std::uint8_t secureSkip = 1;          // kSecureFileInline: bytes between length and data
  // kBasicFileChunks: the inode's full blocks and bytes in the last block.
  std::uint32_t fullBlocks = 0;
  std::uint32_t lastBlockBytes = 0;
  // kSecureFileExtents: the value's length and its extents (first block
  // address, blocks); none: one made-up extent of one block.
  std::uint64_t length = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> extents{};
};

// A LOB locator laid out as docs/format/lobs.md gives it: header (length 84,
// version 1, type, storage flags 0C or 08, byte length, LOB id) and, with
// storage in row, the inode. Throws when inline BasicFile data passes 65535
// bytes.
ValueBytes EncodeLobLocator(const LobLocatorDef& locator);

// Character data from UTF-8 text in an Oracle character set: 873 UTF-8 as
// is, 871 CESU-8 (characters beyond U+FFFF as two three-byte surrogates),
// 2000 AL16UTF16 (UTF-16 high byte first), 852 ZHS16GBK, 1 US7ASCII,
// 31 WE8ISO8859P1, 178 WE8MSWIN1252; any other id throws.
ValueBytes EncodeCharacters(std::string_view utf8, int charsetId);
// Character data from UTF-8 text in any encoding iconv knows by name.
ValueBytes EncodeWithIconv(std::string_view utf8, const char* iconvName);

}  // namespace oragen

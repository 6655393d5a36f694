#include "engine/column_guess.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

#include "rows/lob_locator.h"

namespace kestrel {
namespace {

// A NUMBER holds at most 20 mantissa bytes after its exponent byte, and a
// negative one shorter than 21 bytes ends with the terminator 102.
constexpr std::size_t kLongestNumber = 22;
constexpr std::uint8_t kZeroNumber = 0x80;
constexpr std::uint8_t kNegativeTerminator = 102;

constexpr std::size_t kDateBytes = 7;
constexpr std::size_t kTimestampBytes = 11;
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;
constexpr std::size_t kTimestampTzBytes = 13;
constexpr std::size_t kYearToMonthBytes = 5;
constexpr std::size_t kDayToSecondBytes = 11;
constexpr std::size_t kFloatBytes = 4;
constexpr std::size_t kDoubleBytes = 8;

// Interval parts are stored + 2^31 (years, days, nanoseconds) or + 60 (the
// rest); an interval's leading field holds at most 9 digits.
constexpr std::int64_t kIntervalBias = std::int64_t{1} << 31;
constexpr std::int64_t kMostLeading = 999'999'999;
constexpr int kSmallBias = 60;

// TIMESTAMP WITH TIME ZONE: byte 11 with its top bit set starts a region id;
// else bytes 11 and 12 are the offset's hours + 20 and minutes + 60.
constexpr std::uint8_t kRegionFlag = 0x80;
constexpr int kOffsetHourBias = 20;
constexpr int kOffsetMinuteBias = 60;
constexpr int kEarliestOffset = -12 * 60;  // the offsets Oracle accepts
constexpr int kLatestOffset = 14 * 60;

// Binary floats of a magnitude outside these powers of two are possible but
// rare; leaving them out keeps random 4- and 8-byte strings (RAW keys,
// hashes) from passing for numbers.
constexpr int kFloatExponentReach = 40;    // about 1E-12 .. 1E12
constexpr int kDoubleExponentReach = 256;  // about 1E-77 .. 1E77

// LOB locator header fields (docs/format/lobs.md).
constexpr std::size_t kLocatorHeaderBytes = 20;
constexpr std::size_t kLocatorVersionAt = 2;
constexpr std::size_t kLocatorTypeAt = 4;
constexpr std::size_t kLocatorStorageAt = 5;
constexpr std::size_t kLocatorByteLengthAt = 8;
constexpr std::uint8_t kLocatorBlob = 0x01;
constexpr std::uint8_t kLocatorClob = 0x02;
constexpr std::uint8_t kLocatorStorageInRow = 0x04;

// Positive: digits 1..100 (base-100 digit + 1); negative: 2..101 (101 - digit).
// Normalised, so neither the first nor the last digit is a zero.
bool CleanMantissa(Bytes digits, bool positive) {
  if (digits.empty()) return false;
  const std::uint8_t low = positive ? 1 : 2;
  const std::uint8_t high = positive ? 100 : 101;
  const std::uint8_t zero = positive ? 1 : 101;
  for (std::uint8_t d : digits) {
    if (d < low || d > high) return false;
  }
  return digits.front() != zero && digits.back() != zero;
}

bool InRange(std::uint8_t value, int low, int high) { return value >= low && value <= high; }

int ShareRank(std::int64_t clean, std::int64_t values) {
  return values == 0 ? 0 : static_cast<int>(clean * 1000 / values);
}

// Decimal digits of n (at least 1).
std::int32_t Digits(std::int64_t n) {
  std::int32_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// An interval's leading precision: Oracle's default of 2, or more when a
// value needs them.
std::int32_t LeadingPrecision(std::int64_t most) { return std::max(2, Digits(most)); }

// The stored bytes as the IEEE bits they encode: reversed first in a
// big-endian set, then the sign bit cleared (positive) or every bit
// inverted (negative).
std::uint64_t IeeeBits(Bytes value, ByteOrder order) {
  std::uint64_t stored = 0;
  for (std::size_t k = 0; k < value.size(); ++k) {
    const std::uint8_t b = order == ByteOrder::kBig ? value[value.size() - 1 - k] : value[k];
    stored = (stored << 8) | b;
  }
  const std::uint64_t sign = std::uint64_t{1} << (8 * value.size() - 1);
  const std::uint64_t all = sign | (sign - 1);
  return (stored & sign) ? stored & ~sign : ~stored & all;
}

// exponentBits and bias describe the IEEE format of width bytes.
bool CleanIeee(Bytes value, ByteOrder order, std::size_t width, int exponentBits, int bias,
               int reach) {
  if (value.size() != width) return false;
  const std::uint64_t bits = IeeeBits(value, order);
  const int mantissaBits = static_cast<int>(8 * width) - 1 - exponentBits;
  const std::uint64_t mantissa = bits & ((std::uint64_t{1} << mantissaBits) - 1);
  const auto exponent =
      static_cast<int>((bits >> mantissaBits) & ((std::uint64_t{1} << exponentBits) - 1));
  const int allOnes = (1 << exponentBits) - 1;
  if (exponent == 0) return mantissa == 0;  // zero; a subnormal is no usual value
  if (exponent == allOnes) {
    // An infinity, or NaN in its quiet form with no payload [INF].
    return mantissa == 0 || mantissa == std::uint64_t{1} << (mantissaBits - 1);
  }
  return std::abs(exponent - bias) <= reach;
}

// Signs of an interval's parts: none of them may run against another.
bool OneSign(std::initializer_list<std::int64_t> parts) {
  bool negative = false;
  bool positive = false;
  for (const std::int64_t part : parts) {
    negative = negative || part < 0;
    positive = positive || part > 0;
  }
  return !(negative && positive);
}

// A UTF-16 unit (or, for a pair, the character) people write: the common
// scripts, punctuation and symbols, CJK and Hangul, full-width forms, and
// anything beyond the first plane; no control, private-use or unassigned
// stretch of the first plane.
bool PrintableUnit(std::uint32_t c) {
  struct Range {
    std::uint32_t first, last;
  };
  static constexpr Range kRanges[] = {
      {0x0020, 0x007E}, {0x00A0, 0x07FF}, {0x0900, 0x0EFF}, {0x1E00, 0x206F},
      {0x20A0, 0x20CF}, {0x2100, 0x23FF}, {0x2460, 0x27BF}, {0x3000, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF},
  };
  if (c == '\t' || c == '\n' || c == '\r') return true;
  for (const Range& range : kRanges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

bool IsCleanUtf16(Bytes value) {
  if (value.empty() || value.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < value.size(); i += 2) {
    const std::uint32_t unit = (std::uint32_t{value[i]} << 8) | value[i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate and its low one: a character beyond the first plane.
      if (i + 3 >= value.size()) return false;
      const std::uint32_t low = (std::uint32_t{value[i + 2]} << 8) | value[i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      i += 2;
      continue;
    }
    if (!PrintableUnit(unit)) return false;
  }
  return true;
}

}  // namespace

bool IsCleanNumber(Bytes value) {
  if (value.empty() || value.size() > kLongestNumber) return false;
  const std::uint8_t exponent = value[0];
  if (value.size() == 1) return exponent == kZeroNumber;
  if (exponent > kZeroNumber) return CleanMantissa(value.subspan(1), true);
  if (exponent == kZeroNumber) return false;
  if (value.back() == kNegativeTerminator) {
    return CleanMantissa(value.subspan(1, value.size() - 2), false);
  }
  // Only a negative number with the full 20 digits has no room for the terminator.
  return value.size() == kLongestNumber - 1 && CleanMantissa(value.subspan(1), false);
}

bool IsCleanDate(Bytes value) {
  if (value.size() != kDateBytes) return false;
  // Century and year of the century are stored + 100 (AD dates), month and
  // day as they are, hour, minute and second + 1.
  return InRange(value[0], 100, 199) && InRange(value[1], 100, 199) && InRange(value[2], 1, 12) &&
         InRange(value[3], 1, 31) && InRange(value[4], 1, 24) && InRange(value[5], 1, 60) &&
         InRange(value[6], 1, 60);
}

bool IsCleanTimestamp(Bytes value) {
  if (value.size() == kDateBytes) return IsCleanDate(value);
  if (value.size() != kTimestampBytes || !IsCleanDate(value.first(kDateBytes))) return false;
  // Nanoseconds, most significant byte first in every datafile.
  const auto nanos = ByteView(value, ByteOrder::kBig).u32(kDateBytes);
  return nanos && *nanos < kNanosPerSecond;
}

bool IsCleanTimestampTz(Bytes value) {
  if (value.size() != kTimestampTzBytes || !IsCleanTimestamp(value.first(kTimestampBytes))) {
    return false;
  }
  if (value[11] & kRegionFlag) return true;  // a region id: its packing is not known
  const int hours = value[11] - kOffsetHourBias;
  const int minutes = value[12] - kOffsetMinuteBias;
  if (minutes < -59 || minutes > 59 || !OneSign({hours, minutes})) return false;
  const int offset = hours * 60 + minutes;
  return offset >= kEarliestOffset && offset <= kLatestOffset;
}

bool IsCleanYearToMonth(Bytes value) {
  if (value.size() != kYearToMonthBytes) return false;
  const std::int64_t years = std::int64_t{*ByteView(value, ByteOrder::kBig).u32(0)} - kIntervalBias;
  const int months = value[4] - kSmallBias;
  return std::abs(years) <= kMostLeading && months >= -11 && months <= 11 &&
         OneSign({years, months});
}

bool IsCleanDayToSecond(Bytes value) {
  if (value.size() != kDayToSecondBytes) return false;
  const ByteView view(value, ByteOrder::kBig);
  const std::int64_t days = std::int64_t{*view.u32(0)} - kIntervalBias;
  const int hours = value[4] - kSmallBias;
  const int minutes = value[5] - kSmallBias;
  const int seconds = value[6] - kSmallBias;
  const std::int64_t nanos = std::int64_t{*view.u32(7)} - kIntervalBias;
  return std::abs(days) <= kMostLeading && std::abs(hours) <= 23 && std::abs(minutes) <= 59 &&
         std::abs(seconds) <= 59 && std::abs(nanos) < kNanosPerSecond &&
         OneSign({days, hours, minutes, seconds, nanos});
}

bool IsCleanBinaryFloat(Bytes value, ByteOrder order) {
  return CleanIeee(value, order, kFloatBytes, 8, 127, kFloatExponentReach);
}

bool IsCleanBinaryDouble(Bytes value, ByteOrder order) {
  return CleanIeee(value, order, kDoubleBytes, 11, 1023, kDoubleExponentReach);
}

std::optional<std::int32_t> CleanLobLocatorType(Bytes value) {
  if (value.size() < kLocatorHeaderBytes) return std::nullopt;
  // Locator fields are row contents: big-endian on every platform.
  const ByteView view(value, ByteOrder::kBig);
  const std::uint16_t version = *view.u16(kLocatorVersionAt);
  const std::uint8_t type = value[kLocatorTypeAt];
  const std::uint16_t byteLength = *view.u16(kLocatorByteLengthAt);
  if (version != 1 || (type != kLocatorBlob && type != kLocatorClob)) return std::nullopt;
  // A BLOB's data has no characters: its byte length is 1; text 1 or 2 (UCS-2).
  if (byteLength != 1 && !(byteLength == 2 && type == kLocatorClob)) return std::nullopt;
  if (value[kLocatorStorageAt] & kLocatorStorageInRow) {
    // The inode must hold together: its inline data or addresses inside the value.
    if (ReadLobLocator(value).place == LobPlace::kMalformed) return std::nullopt;
  } else if (value.size() != kLocatorHeaderBytes) {
    return std::nullopt;  // without storage in row the locator is the header alone
  }
  return type == kLocatorClob ? oracle_type::kClob : oracle_type::kBlob;
}

bool IsCleanText(Bytes value, TextKind kind) {
  if (kind == TextKind::kUtf16) return IsCleanUtf16(value);
  std::size_t i = 0;
  while (i < value.size()) {
    const std::uint8_t b = value[i];
    if (b < 0x20) {
      if (b != '\t' && b != '\n' && b != '\r') return false;
      ++i;
      continue;
    }
    if (b == 0x7F) return false;
    if (b < 0x80 || kind == TextKind::kSingleByte) {
      ++i;
      continue;
    }
    // UTF-8: a lead byte C2..F4 and its continuation bytes 80..BF, shortest
    // form only (no overlong E0/F0 forms, no surrogates, nothing past U+10FFFF).
    std::size_t extra = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (InRange(b, 0xC2, 0xDF)) {
      extra = 1;
    } else if (InRange(b, 0xE0, 0xEF)) {
      extra = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (InRange(b, 0xF0, 0xF4)) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (value.size() - i <= extra) return false;
    if (!InRange(value[i + 1], low, high)) return false;
    for (std::size_t k = 2; k <= extra; ++k) {
      if (!InRange(value[i + k], 0x80, 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool HasUtf8Sequences(Bytes value) {
  return IsCleanText(value, TextKind::kUtf8) &&
         std::any_of(value.begin(), value.end(), [](std::uint8_t b) { return b >= 0x80; });
}

void ColumnTally::add(Bytes value) {
  ++values_;
  longest_ = std::max(longest_, static_cast<std::int32_t>(value.size()));
  switch (value.size()) {
    case kFloatBytes:
      ++sized4_;
      break;
    case kYearToMonthBytes:
      ++sized5_;
      break;
    case kDoubleBytes:
      ++sized8_;
      break;
    case kDayToSecondBytes:
      ++sized11_;
      break;
    case kTimestampTzBytes:
      ++sized13_;
      break;
    default:
      break;
  }
  const ByteView view(value, ByteOrder::kBig);
  if (IsCleanNumber(value)) ++numbers_;
  if (IsCleanDate(value)) ++dates_;
  if (IsCleanTimestamp(value)) {
    ++timestamps_;
    if (value.size() == kTimestampBytes) {
      ++elevenBytes_;
      if (*view.u32(kDateBytes) % 1000 != 0) finerTimestamp_ = true;
    }
  }
  if (IsCleanTimestampTz(value)) {
    ++timestampTzs_;
    if (*view.u32(kDateBytes) % 1000 != 0) finerTimestampTz_ = true;
  }
  if (IsCleanYearToMonth(value)) {
    ++yearToMonths_;
    mostYears_ = std::max(mostYears_, std::abs(std::int64_t{*view.u32(0)} - kIntervalBias));
  }
  if (IsCleanDayToSecond(value)) {
    ++dayToSeconds_;
    mostDays_ = std::max(mostDays_, std::abs(std::int64_t{*view.u32(0)} - kIntervalBias));
    if ((std::int64_t{*view.u32(7)} - kIntervalBias) % 1000 != 0) finerDayToSecond_ = true;
  }
  if (IsCleanBinaryFloat(value, order_)) ++floats_;
  if (IsCleanBinaryDouble(value, order_)) ++doubles_;
  if (const auto lob = CleanLobLocatorType(value)) ++(*lob == oracle_type::kClob ? clobs_ : blobs_);
  if (IsCleanText(value, TextKind::kUtf8)) ++utf8Text_;
  if (IsCleanText(value, TextKind::kSingleByte)) ++singleByteText_;
  if (IsCleanText(value, TextKind::kUtf16)) ++utf16Text_;
  if (HasUtf8Sequences(value)) ++utf8Sequences_;
}

ColumnTally::Guess ColumnTally::decide() const {
  Guess guess;
  guess.length = std::max(longest_, 1);
  if (values_ == 0) return guess;
  // UTF-8 is taken when its sequences are there and hold; else single bytes.
  const bool utf8 = utf8Sequences_ > 0 && utf8Text_ * 2 >= singleByteText_;
  const std::int64_t text = utf8 ? utf8Text_ : singleByteText_;
  // A timestamp needs a fraction somewhere: a column of 7-byte values is a DATE.
  const std::int64_t timestamps = elevenBytes_ > 0 ? timestamps_ : 0;
  // A type of one fixed size is out as soon as one value has another size.
  const auto sized = [this](std::int64_t ofSize, std::int64_t clean) {
    return ofSize == values_ ? clean : 0;
  };
  // A column's locators name one type: CLOB only when most of them say so
  // (read as BLOB, a CLOB's data still shows, as hexadecimal).
  const std::int32_t lobType = clobs_ > blobs_ ? oracle_type::kClob : oracle_type::kBlob;
  enum class Kind { kPlain, kUtf16 };
  struct Candidate {
    std::int32_t typeNo;
    std::int64_t clean;
    Kind kind = Kind::kPlain;
  };
  // In order of precedence: a tie goes to the earlier, more particular type.
  // Text comes before NVARCHAR2 and the binary floats, whose byte rules most
  // short text also passes (ASCII "AB" is the UTF-16 character U+4142), and
  // NUMBER before them all for the same reason.
  const std::array<Candidate, 11> candidates{{
      {oracle_type::kTimestampTz, sized(sized13_, timestampTzs_)},
      {oracle_type::kIntervalDayToSecond, sized(sized11_, dayToSeconds_)},
      {oracle_type::kTimestamp, timestamps},
      {oracle_type::kIntervalYearToMonth, sized(sized5_, yearToMonths_)},
      {oracle_type::kDate, dates_},
      {lobType, clobs_ + blobs_},
      {oracle_type::kNumber, numbers_},
      {oracle_type::kVarchar2, text},
      {oracle_type::kVarchar2, utf16Text_, Kind::kUtf16},
      {oracle_type::kBinaryDouble, sized(sized8_, doubles_)},
      {oracle_type::kBinaryFloat, sized(sized4_, floats_)},
  }};
  const Candidate* best = &candidates[0];
  for (const Candidate& candidate : candidates) {
    if (ShareRank(candidate.clean, values_) > ShareRank(best->clean, values_)) best = &candidate;
  }
  if (best->clean * 2 <= values_) {
    guess.confidence = 1.0;  // every byte string is a RAW value
    return guess;
  }
  guess.typeNo = best->typeNo;
  guess.confidence = static_cast<double>(best->clean) / static_cast<double>(values_);
  guess.text = best->kind == Kind::kUtf16 ? TextKind::kUtf16
               : utf8                     ? TextKind::kUtf8
                                          : TextKind::kSingleByte;
  switch (best->typeNo) {
    case oracle_type::kTimestamp:
      guess.scale = finerTimestamp_ ? 9 : 6;
      break;
    case oracle_type::kTimestampTz:
      guess.scale = finerTimestampTz_ ? 9 : 6;
      break;
    case oracle_type::kIntervalYearToMonth:
      guess.precision = LeadingPrecision(mostYears_);
      break;
    case oracle_type::kIntervalDayToSecond:
      guess.precision = LeadingPrecision(mostDays_);
      guess.scale = finerDayToSecond_ ? 9 : 6;
      break;
    default:
      break;
  }
  return guess;
}

std::string GuessedTypeName(std::int32_t typeNo, std::int32_t charsetForm) {
  constexpr std::int32_t kNationalForm = 2;
  switch (typeNo) {
    case oracle_type::kVarchar2:
      return charsetForm == kNationalForm ? "NVARCHAR2" : "VARCHAR2";
    case oracle_type::kNumber:
      return "NUMBER";
    case oracle_type::kDate:
      return "DATE";
    case oracle_type::kRaw:
      return "RAW";
    case oracle_type::kTimestamp:
      return "TIMESTAMP";
    case oracle_type::kTimestampTz:
      return "TIMESTAMP WITH TIME ZONE";
    case oracle_type::kIntervalYearToMonth:
      return "INTERVAL YEAR TO MONTH";
    case oracle_type::kIntervalDayToSecond:
      return "INTERVAL DAY TO SECOND";
    case oracle_type::kBinaryFloat:
      return "BINARY_FLOAT";
    case oracle_type::kBinaryDouble:
      return "BINARY_DOUBLE";
    case oracle_type::kClob:
      return "CLOB";
    case oracle_type::kBlob:
      return "BLOB";
    default:
      return "TYPE#" + std::to_string(typeNo);
  }
}

}  // namespace kestrel

#include "engine/column_guess.h"

#include <algorithm>
#include <array>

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

bool IsCleanText(Bytes value, TextKind kind) {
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
  if (IsCleanNumber(value)) ++numbers_;
  if (IsCleanDate(value)) ++dates_;
  if (IsCleanTimestamp(value)) {
    ++timestamps_;
    if (value.size() == kTimestampBytes) {
      ++elevenBytes_;
      const auto nanos = ByteView(value, ByteOrder::kBig).u32(kDateBytes);
      if (nanos && *nanos % 1000 != 0) finerThanMicroseconds_ = true;
    }
  }
  if (IsCleanText(value, TextKind::kUtf8)) ++utf8Text_;
  if (IsCleanText(value, TextKind::kSingleByte)) ++singleByteText_;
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
  struct Candidate {
    std::int32_t typeNo;
    std::int64_t clean;
  };
  const std::array<Candidate, 4> candidates{{{oracle_type::kTimestamp, timestamps},
                                             {oracle_type::kDate, dates_},
                                             {oracle_type::kNumber, numbers_},
                                             {oracle_type::kVarchar2, text}}};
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
  guess.text = utf8 ? TextKind::kUtf8 : TextKind::kSingleByte;
  guess.scale = finerThanMicroseconds_ ? 9 : 6;
  return guess;
}

std::string GuessedTypeName(std::int32_t typeNo) {
  switch (typeNo) {
    case oracle_type::kVarchar2:
      return "VARCHAR2";
    case oracle_type::kNumber:
      return "NUMBER";
    case oracle_type::kDate:
      return "DATE";
    case oracle_type::kRaw:
      return "RAW";
    case oracle_type::kTimestamp:
      return "TIMESTAMP";
    default:
      return "TYPE#" + std::to_string(typeNo);
  }
}

}  // namespace kestrel

// Whole decimal integers read from text: a sign, digits and nothing else, in
// the range of the type asked for. Every reader of numbers typed by the user,
// given on the command line or decoded from a row goes through these. And
// written as the fields of dates and times are: zero-padded.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrel {

// An optional '-' and at least one digit, nothing before or after; nullopt
// for anything else and for a value out of Int's range.
template <typename Int>
std::optional<Int> ParseDecimal(std::string_view text) {
  Int value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The same with a '+' allowed in place of the '-', as people type numbers.
template <typename Int>
std::optional<Int> ParseSignedDecimal(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return ParseDecimal<Int>(text);
}

// Appends value in at least width digits, zeros in front ('-' before them
// for a negative value): 7 in 2 is "07", -44 in 4 is "-0044".
inline void AppendZeroPadded(std::string& out, std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                 : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) out += '-';
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += digits[--n];
}

// Appends HH:MM:SS.
inline void AppendClockFields(std::string& out, std::int64_t hour, std::int64_t minute,
                              std::int64_t second) {
  AppendZeroPadded(out, hour, 2);
  out += ':';
  AppendZeroPadded(out, minute, 2);
  out += ':';
  AppendZeroPadded(out, second, 2);
}

// Appends YYYY-MM-DD HH:MM:SS (a negative year as -YYYY).
inline void AppendDateTimeFields(std::string& out, std::int64_t year, std::int64_t month,
                                 std::int64_t day, std::int64_t hour, std::int64_t minute,
                                 std::int64_t second) {
  AppendZeroPadded(out, year, 4);
  out += '-';
  AppendZeroPadded(out, month, 2);
  out += '-';
  AppendZeroPadded(out, day, 2);
  out += ' ';
  AppendClockFields(out, hour, minute, second);
}

}  // namespace kestrel

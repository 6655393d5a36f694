// Number text, two-digit fields and six-place fractions, formatted with
// std::to_chars and hand-written digit code (no iostreams, no locale).
#include "rows/number_text.h"

#include <charconv>
#include <cmath>

namespace kestrel {

namespace {

constexpr int kSignificantDigits = 15;

void AppendUnsigned(std::string& out, std::uint64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void AppendNumberText(std::string& out, double value, char decimalSeparator) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  if (value == 0) {
    out += '0';
    return;
  }
  // Whole numbers below 10^15 have at most 15 digits and are exact in a
  // double: written directly, the common case of keys and counts.
  constexpr double kWholeLimit = 1e15;
  if (value > -kWholeLimit && value < kWholeLimit && value == std::trunc(value)) {
    AppendDecimal(out, static_cast<std::int64_t>(value));
    return;
  }
  // "[-]d.dddddddddddddde[+-]xx": the value correctly rounded to 15 digits.
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                              kSignificantDigits - 1);
  const char* p = buffer;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[kSignificantDigits];
  int count = 0;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent10 = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent10);
  while (count > 1 && digits[count - 1] == '0') --count;
  const int e = exponent10 + 1;  // value = 0.d1..dn x 10^e

  if (negative) out += '-';
  if (e > kSignificantDigits || e < -3) {
    out += digits[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(digits + 1, count - 1);
    }
    out += 'E';
    AppendDecimal(out, e - 1);
  } else if (e <= 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-e), '0');
    out.append(digits, count);
  } else if (count <= e) {
    out.append(digits, count);
    out.append(static_cast<std::size_t>(e - count), '0');
  } else {
    out.append(digits, e);
    out += decimalSeparator;
    out.append(digits + e, count - e);
  }
}

void AppendTwoDigitField(std::string& out, std::int64_t value) {
  if (value >= 0 && value < 100) {
    const char digits[2] = {static_cast<char>('0' + value / 10),
                            static_cast<char>('0' + value % 10)};
    out.append(digits, 2);
    return;
  }
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out += '-';
    magnitude = 0 - magnitude;
  }
  if (magnitude < 10) out += '0';
  AppendUnsigned(out, magnitude);
}

void AppendDecimal(std::string& out, std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendSixPlaceFraction(std::string& out, std::uint32_t nanoseconds, char decimalSeparator) {
  std::uint32_t micros = (nanoseconds + 500) / 1000;
  if (micros > 999999) micros = 999999;
  char text[7];
  text[0] = decimalSeparator;
  for (int i = 6; i >= 1; --i) {
    text[i] = static_cast<char>('0' + micros % 10);
    micros /= 10;
  }
  out.append(text, sizeof text);
}

}  // namespace kestrel

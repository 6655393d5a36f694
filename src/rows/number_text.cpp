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

void AppendDecimalDigitsText(std::string& out, bool negative, std::string_view digits, int e,
                             int maxPlainExponent, char decimalSeparator) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    out += '0';
    return;
  }
  // Each leading zero moves the first significant digit one place right.
  e -= static_cast<int>(first);
  digits = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
  const int count = static_cast<int>(digits.size());

  if (negative) out += '-';
  if (e > maxPlainExponent || e < -3) {
    out += digits[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(digits.substr(1));
    }
    out += 'E';
    AppendDecimal(out, e - 1);
  } else if (e <= 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-e), '0');
    out.append(digits);
  } else if (count <= e) {
    out.append(digits);
    out.append(static_cast<std::size_t>(e - count), '0');
  } else {
    out.append(digits.substr(0, static_cast<std::size_t>(e)));
    out += decimalSeparator;
    out.append(digits.substr(static_cast<std::size_t>(e)));
  }
}

namespace {

// NAN, INF, -INF and zero of either sign; false for any other value.
bool AppendSpecialDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NAN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
  } else if (value == 0) {
    out += '0';
  } else {
    return false;
  }
  return true;
}

// Writes the scientific text std::to_chars made ("-d.ddde+xx") as number text.
void AppendScientificAsNumberText(std::string& out, const char* begin, const char* end,
                                  char decimalSeparator) {
  const char* p = begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[40];
  int count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.' && count < static_cast<int>(sizeof digits)) digits[count++] = *p;
  }
  int exponent10 = 0;
  if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent10);
  AppendDecimalDigitsText(out, negative, std::string_view(digits, static_cast<std::size_t>(count)),
                          exponent10 + 1, kDoublePlainExponent, decimalSeparator);
}

}  // namespace

void AppendNumberText(std::string& out, double value, char decimalSeparator) {
  if (AppendSpecialDouble(out, value)) return;
  // Whole numbers below 10^15 have at most 15 digits and are exact in a
  // double: written directly, the common case of keys and counts.
  constexpr double kWholeLimit = 1e15;
  if (value > -kWholeLimit && value < kWholeLimit && value == std::trunc(value)) {
    AppendDecimal(out, static_cast<std::int64_t>(value));
    return;
  }
  // "[-]d.dddddddddddddde[+-]xx": the value correctly rounded to 15 digits.
  char buffer[48];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  AppendScientificAsNumberText(out, buffer, result.ptr, decimalSeparator);
}

void AppendShortestNumberText(std::string& out, double value, char decimalSeparator) {
  if (AppendSpecialDouble(out, value)) return;
  // Without a precision, to_chars gives the shortest digits that read back
  // as the same double.
  char buffer[48];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  AppendScientificAsNumberText(out, buffer, result.ptr, decimalSeparator);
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

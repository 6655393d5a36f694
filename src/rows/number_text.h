// Display forms shared by the value decoder: the number text (at most 15
// significant digits), the two-digit field and the six-place fraction.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// Appends value rounded to 15 significant digits, trailing zeros dropped.
// Written as 0.d1..dn x 10^e: scientific ("9.87654321098765E17", "1E-5") when
// e > 15 or e < -3, otherwise plain ("0.0001", "100", "10.3"). Zero (either
// sign) is "0"; not-a-number is "NAN"; infinities are "INF" and "-INF".
void AppendNumberText(std::string& out, double value, char decimalSeparator);

// Appends value with at least two digits ("05", "59", "123"); a negative value
// gets its minus sign before the digits ("-05").
void AppendTwoDigitField(std::string& out, std::int64_t value);

// Appends value in decimal, without leading zeros.
void AppendDecimal(std::string& out, std::int64_t value);

// Appends the six-place fraction of nanoseconds / 10^9 (".123457", ".000000").
// Requires nanoseconds <= 999999999. Rounds to the sixth place, except that a
// fraction of 999999500 ns or more shows as ".999999": the text never carries
// into the seconds, so it never shows a time later than the stored one.
void AppendSixPlaceFraction(std::string& out, std::uint32_t nanoseconds, char decimalSeparator);

}  // namespace kestrel

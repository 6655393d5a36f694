// Display forms shared by the value decoder: the number text (a decimal
// given by its digits, or a double at 15 or at its shortest digits), the
// two-digit field and the six-place fraction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// The number text of 0.d1..dn x 10^e, digits being d1..dn ('0'..'9'; leading
// and trailing zeros are dropped here, no digit or all zeros give "0"): plain
// ("0.0001", "100", "10.3") when -3 <= e <= maxPlainExponent, scientific with
// one digit before the separator otherwise ("6.6609081364859131697993E42", "1E-5").
// A negative non-zero value starts with "-". Every digit given is written.
void AppendDecimalDigitsText(std::string& out, bool negative, std::string_view digits, int e,
                             int maxPlainExponent, char decimalSeparator);

// The largest exponent e (value = 0.d1..dn x 10^e) a double's number text
// writes plainly: values from 10^15 up are scientific.
inline constexpr int kDoublePlainExponent = 15;

// Appends value rounded to 15 significant digits, trailing zeros dropped, in
// the number-text layout with kDoublePlainExponent. Zero (either sign) is "0";
// not-a-number is "NAN"; infinities are "INF" and "-INF".
void AppendNumberText(std::string& out, double value, char decimalSeparator);

// As AppendNumberText, but with the fewest digits (at most 17) that read back
// as exactly this double: 0.1 is "0.1", 2^53 is "9.007199254740992E15".
void AppendShortestNumberText(std::string& out, double value, char decimalSeparator);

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

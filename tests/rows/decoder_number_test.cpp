// NUMBER values and the number text: stored examples shown with every digit,
// malformed digit bytes, the decimal separator, the 15-digit rounding of
// doubles, and round trips through the builder's NUMBER encoder checked against
// a rendering computed from the decimal digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "oragen/values.h"
#include "rows/number_text.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;
using testing::DecodeHex;

constexpr std::int32_t kNumber = 2;

TEST(DecoderNumber, StoredExamples) {
  struct Case {
    const char* hex;
    const char* text;
  };
  const Case cases[] = {
      {"80", "0"},
      {"C1", "0"},  // any one-byte NUMBER
      {"3E", "0"},
      {"C1 02", "1"},
      {"C2 02", "100"},
      {"C0 33", "0.5"},
      {"C1 0B 1F", "10.3"},
      {"3E 64 66", "-1"},
      {"3E 64 5C", "-1.09"},  // negative without terminator: every byte is a digit
      {"C9 63 4D 37 21 0B 63 4D 37 21", "987654321098765432"},
      {"36 03 19 2F 45 5B 03 19 2F 45 66", "-987654321098765432"},
      {"C4 4C 13 2F 12 2F 07 17 42 1A 4B 32 2A 50", "75184617.460622652574494179"},
      {"D6 07 43 0A 09 0E 41 56 5C 20 46 50 5E", "6.6609081364859131697993E42"},
      {"29 5F 23 5C 5D 58 25 10 0A 46 20 16 08 66", "-6.6609081364859131697993E42"},
      {"BE 0B", "1E-5"},
      {"BF 02", "0.0001"},      // 10^-4: still plain
      {"BE 64 5B", "9.99E-5"},  // just below 10^-4: scientific
      {"40 64 66", "-0.0001"},
      {"D4 02", "1E38"},  // 10^38: scientific
      {"D3 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64",
       "99999999999999999999999999999999999999"},  // 10^38 - 1: plain
      {"2C 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 66",
       "-99999999999999999999999999999999999999"},
      {"C3 02 18 2E 44 51", "12345.678"},
      {"FF 0B", "1E125"},
      {"FF 02", "1E124"},
      {"80 02", "1E-130"},
      {"C8 0B", "1000000000000000"},
      {"C8 02 0B", "110000000000000"},
      {"C8 0B 0B", "1010000000000000"},
      {"C2 0B", "1000"},
      {"37 5B 66", "-1000000000000000"},
      {"C1 01 02", "0.01"},  // a leading zero digit (Oracle never writes one)
      {"C1 01 01", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(DecodeHex(kNumber, c.hex), c.text);
  }
}

// Digit bytes outside their range give a marker, never a number; a value of
// any length, cut anywhere, decodes without reading past its bytes.
TEST(DecoderNumber, MalformedDigitBytes) {
  struct Case {
    const char* hex;
    const char* text;
  };
  const Case cases[] = {
      {"", "<bad value: NUMBER has no bytes>"},
      {"C1 00", "<bad value: NUMBER digit byte outside 1..100>"},
      {"C1 02 65", "<bad value: NUMBER digit byte outside 1..100>"},
      {"C1 66", "<bad value: NUMBER digit byte outside 1..100>"},
      {"3E 01", "<bad value: NUMBER digit byte outside 2..101>"},
      {"3E 67", "<bad value: NUMBER digit byte outside 2..101>"},
      {"3E 66 64", "<bad value: NUMBER digit byte outside 2..101>"},  // 102 not last
      {"3E 66", "0"},                                                 // only the terminator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(DecodeHex(kNumber, c.hex), c.text);
  }
  // Longer than Oracle ever writes: every digit is still shown.
  std::vector<std::uint8_t> longValue = {0xC1};
  longValue.insert(longValue.end(), 100, 0x0C);  // digit 11
  std::string longText = "11.";
  for (int i = 0; i < 99; ++i) longText += "11";
  EXPECT_EQ(DecodeBytes(kNumber, longValue), longText);
  const auto full = oragen::EncodeNumber("-1.2345678901234567890123456789012345678E-60");
  for (std::size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string text =
        DecodeBytes(kNumber, std::vector<std::uint8_t>(full.begin(), full.begin() + n));
    EXPECT_EQ(text.find("<bad value"), n == 0 ? 0u : std::string::npos) << text;
  }
}

TEST(DecoderNumber, NegativeTerminatorOnlyWhenShort) {
  const auto full = oragen::EncodeNumber("-1.23456789012345678901234567890123456789");
  EXPECT_EQ(full.size(), 21u);  // 20 digits, no terminator
  EXPECT_EQ(DecodeBytes(kNumber, full), "-1.23456789012345678901234567890123456789");
  // Without a terminator the last byte is a digit like the others.
  const auto unterminated = oragen::EncodeNumber("-1.5", oragen::NegativeTerminator::kNever);
  EXPECT_EQ(unterminated, testing::HexBytes("3E 64 33"));
  EXPECT_EQ(DecodeBytes(kNumber, unterminated), "-1.5");
  EXPECT_EQ(DecodeBytes(kNumber, oragen::EncodeNumber("-1.5")), "-1.5");
}

TEST(DecoderNumber, EncoderBytes) {
  struct Case {
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {
      {"0", "80"},
      {"-0.000", "80"},
      {"1", "C1 02"},
      {"100", "C2 02"},
      {"0.5", "C0 33"},
      {"10.3", "C1 0B 1F"},
      {"-1", "3E 64 66"},
      {"987654321098765432", "C9 63 4D 37 21 0B 63 4D 37 21"},
      {"1E-5", "BE 0B"},
      {"0.0001", "BF 02"},
      {"-12.5e2", "3D 59 33 66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    EXPECT_EQ(oragen::EncodeNumber(c.decimal), testing::HexBytes(c.hex));
  }
  for (const char* bad : {"", "-", "1.2.3", "12x", "1E", "1E-131", "1E126",
                          "12345678901234567890123456789012345678901"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(oragen::EncodeNumber(bad), std::invalid_argument);
  }
}

TEST(DecoderNumber, DecimalSeparatorComesFromTheContext) {
  DecodeContext comma;
  comma.decimalSeparator = ',';
  EXPECT_EQ(DecodeHex(kNumber, "C1 0B 1F", comma), "10,3");
  EXPECT_EQ(DecodeHex(kNumber, "C0 33", comma), "0,5");
  EXPECT_EQ(DecodeHex(kNumber, "C9 63 4D 37 21 0B 63 4D 37 21", comma), "987654321098765432");
  EXPECT_EQ(DecodeHex(kNumber, "D6 07 43 0A 09 0E 41 56 5C 20 46 50 5E", comma),
            "6,6609081364859131697993E42");
}

TEST(NumberText, SpecialValuesAndRounding) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {NAN, "NAN"},
      {INFINITY, "INF"},
      {-INFINITY, "-INF"},
      {0.1f, "0.100000001490116"},
      {999999999999999.0, "999999999999999"},
      {9999999999999999.0, "1E16"},  // rounds up to 16 digits before the point
      {0.00099999999999999999, "0.001"},
      {0.000099999, "9.9999E-5"},
      {123456789012345678.0, "1.23456789012346E17"},
      {-2.5e-300, "-2.5E-300"},
      {1e300, "1E300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text;
    AppendNumberText(text, c.value, '.');
    EXPECT_EQ(text, c.text);
  }
}

// Random doubles over the whole range: the text must name the same 15-digit
// decimal that printf's %.15g picks, with the layout of the number text.
TEST(NumberText, AgreesWithPrintfOnFifteenDigits) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 5000; ++i) {
    const double value = std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0,
                                    static_cast<int>(random() % 2000) - 1000) *
                         (random() % 2 ? -1 : 1);
    if (value == 0) continue;
    std::string text;
    AppendNumberText(text, value, '.');
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15g", value);
    SCOPED_TRACE(printed);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(printed, nullptr)) << text;
    const double rounded = std::fabs(std::strtod(printed, nullptr));
    EXPECT_EQ(text.find('E') != std::string::npos, rounded >= 1e15 || rounded < 1e-4) << text;
  }
}

// The number text of the decimal 0.D x 10^p (D without leading or trailing
// zeros), worked out on the digits themselves: plain for 10^-4 <= |value| <
// 10^38, that is -3 <= p <= 38.
std::string ExpectedText(bool negative, const std::string& digits, int p) {
  std::string text = negative ? "-" : "";
  if (p > 38 || p < -3) {
    text += digits[0];
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "E" + std::to_string(p - 1);
  }
  if (p <= 0) return text + "0." + std::string(-p, '0') + digits;
  if (static_cast<int>(digits.size()) <= p) {
    return text + digits + std::string(p - digits.size(), '0');
  }
  return text + digits.substr(0, p) + "." + digits.substr(p);
}

// Random decimals of 1 to 40 significant digits over NUMBER's whole range
// (1E-130 .. 9.99E125), both signs: the text holds every digit.
TEST(DecoderNumber, RoundTripsThroughTheEncoderWithEveryDigit) {
  std::mt19937 random(4242);
  for (int i = 0; i < 3000; ++i) {
    const int p = static_cast<int>(random() % 256) - 129;  // value in [10^(p-1), 10^p)
    // Forty digits fill twenty base-100 digits only when they start on a pair.
    const int maxLength = p % 2 == 0 ? 40 : 39;
    const int length = 1 + static_cast<int>(random() % maxLength);
    std::string digits;
    for (int k = 0; k < length; ++k) {
      digits += static_cast<char>('0' + (k == 0 ? 1 + random() % 9 : random() % 10));
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const bool negative = random() % 2;
    const std::string decimal = (negative ? "-0." : "0.") + digits + "E" + std::to_string(p);
    SCOPED_TRACE(decimal);
    EXPECT_EQ(DecodeBytes(kNumber, oragen::EncodeNumber(decimal)),
              ExpectedText(negative, digits, p));
  }
}

}  // namespace
}  // namespace kestrel

// BINARY_FLOAT and BINARY_DOUBLE in both byte orders, RAW, and the texts for
// type codes the decoder does not decode.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "oragen/values.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;
using testing::DecodeHex;

// Type codes handed straight to DecodeHex and DecodeBytes; every case below shows 100 taking a
// 4-byte value and 101 an 8-byte one.
constexpr std::int32_t kBinaryFloat = 100;
constexpr std::int32_t kBinaryDouble = 101;

// Builds a DecodeContext that differs from the default only in its byte order, so each case varies
// nothing but the order.
DecodeContext InOrder(ByteOrder order) {
  DecodeContext context;
  context.order = order;
  return context;
}

TEST(DecoderBinary, StoredExamples) {
  struct Case {
    std::int32_t type;
    const char* hex;
    ByteOrder order;
    const char* text;
  };
  // In the kLittle cases the bytes are listed sign byte first, and in the kBig cases reversed, so
  // 1 and -1 appear once in each order. Positives have the sign bit flipped: 1.0 is 3F 80 00 00 in
  // IEEE 754 and is stored as BF 80 00 00. Negatives have every bit inverted: -1.0, BF 80 00 00 in
  // IEEE 754, is stored as 40 7F FF FF.
  const Case cases[] = {
      {kBinaryFloat, "BF 80 00 00", ByteOrder::kLittle, "1"},
      {kBinaryFloat, "40 7F FF FF", ByteOrder::kLittle, "-1"},
      {kBinaryFloat, "80 00 00 00", ByteOrder::kLittle, "0"},
      {kBinaryFloat, "00 00 80 BF", ByteOrder::kBig, "1"},
      {kBinaryFloat, "FF FF 7F 40", ByteOrder::kBig, "-1"},
      {kBinaryFloat, "BD CC CC CD", ByteOrder::kLittle, "0.100000001490116"},
      {kBinaryDouble, "BF F0 00 00 00 00 00 00", ByteOrder::kLittle, "1"},
      {kBinaryDouble, "80 00 00 00 00 00 00 00", ByteOrder::kLittle, "0"},
      {kBinaryDouble, "00 00 00 00 00 00 F0 BF", ByteOrder::kBig, "1"},
      {kBinaryDouble, "40 0F FF FF FF FF FF FF", ByteOrder::kLittle, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(DecodeHex(c.type, c.hex, InOrder(c.order)), c.text);
  }
}

TEST(DecoderBinary, EncodersRoundTripInBothByteOrders) {
  struct Case {
    double value;
    const char* floatText;
    const char* doubleText;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Each double is narrowed with static_cast to float before the float encoding, so the float
  // column shows range and rounding loss. 1e300 and max() overflow to INF, -2.5e-300 and
  // denorm_min() underflow to zero and print 0, and 0.1 becomes 0.100000001490116. Float texts
  // stop at 15 significant digits, while double texts are the shortest that read back, e.g.
  // 0.30000000000000004.
  const Case cases[] = {
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      {1.5, "1.5", "1.5"},
      {-123.25, "-123.25", "-123.25"},
      {0.1, "0.100000001490116", "0.1"},
      {1e-40, "9.99994610111476E-41", "1E-40"},  // a subnormal single
      {3.0e38, "3.00000000549776E38", "3E38"},
      {1e300, "INF", "1E300"},
      {inf, "INF", "INF"},
      {-inf, "-INF", "-INF"},
      {std::nan(""), "NAN", "NAN"},
      {9007199254740992.0, "9.00719925474099E15", "9.007199254740992E15"},  // 2^53
      {123456789012345.67, "123456788103168", "123456789012345.67"},
      {0.30000000000000004, "0.300000011920929", "0.30000000000000004"},  // 0.1 + 0.2
      {1e-4, "9.99999974737875E-5", "0.0001"},
      {-2.5e-300, "0", "-2.5E-300"},
      {std::numeric_limits<double>::max(), "INF", "1.7976931348623157E308"},
      {std::numeric_limits<double>::denorm_min(), "0", "5E-324"},
  };
  // Encoder and decoder are given the same byte order on each pass, so every case is checked as
  // both little- and big-endian stored bytes.
  for (oragen::Endian endian : {oragen::Endian::kLittle, oragen::Endian::kBig}) {
    const DecodeContext context =
        InOrder(endian == oragen::Endian::kBig ? ByteOrder::kBig : ByteOrder::kLittle);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.doubleText) +
                   (endian == oragen::Endian::kBig ? " big" : " little"));
      EXPECT_EQ(
          DecodeBytes(kBinaryFloat, oragen::EncodeBinaryFloat(static_cast<float>(c.value), endian),
                      context),
          c.floatText);
      EXPECT_EQ(DecodeBytes(kBinaryDouble, oragen::EncodeBinaryDouble(c.value, endian), context),
                c.doubleText);
    }
  }
  // Stored bytes sort like the numbers.
  EXPECT_LT(oragen::EncodeBinaryDouble(-2.0, oragen::Endian::kLittle),
            oragen::EncodeBinaryDouble(-1.0, oragen::Endian::kLittle));
  // Vectors compare byte by byte, and -1.0 below 0.5 crosses zero; both checks rely on the sign
  // handling seen in the stored examples.
  EXPECT_LT(oragen::EncodeBinaryDouble(-1.0, oragen::Endian::kLittle),
            oragen::EncodeBinaryDouble(0.5, oragen::Endian::kLittle));
}

// Any finite double: its text reads back (strtod) as the same double, with at
// most 17 significant digits, scientific exactly from 10^15 up and below 10^-4.
TEST(DecoderBinary, DoublesReadBackExactly) {
  // The fixed seed makes the 20000 random bit patterns the same on every run; bit_cast of 64
  // random bits reaches subnormals, huge exponents and both signs.
  std::mt19937_64 random(90210);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(random());
    // Non-finite patterns are skipped; their texts (INF, -INF, NAN) are checked in the round-trip
    // cases above.
    if (!std::isfinite(value)) continue;
    const std::string text =
        DecodeBytes(kBinaryDouble, oragen::EncodeBinaryDouble(value, oragen::Endian::kLittle));
    SCOPED_TRACE(text);
    char* end = nullptr;
    const double back = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text, so nothing may follow the number.
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(back, value == 0 ? 0.0 : value);
    // Digits are counted in the mantissa only, from its first non-zero digit, so the sign, the
    // point and leading zeros as in 0.0001 do not count; 1.7976931348623157E308 gives 17.
    const std::string mantissa = text.substr(0, text.find('E'));
    const std::size_t first = mantissa.find_first_of("123456789");
    std::size_t significant = 0;
    if (first != std::string::npos) {
      for (char c : mantissa.substr(first)) significant += c >= '0' && c <= '9';
    }
    EXPECT_LE(significant, 17u);
    const double magnitude = std::fabs(value);
    // Scientific form is expected exactly for nonzero magnitudes of at least 1e15 or below 1e-4,
    // as with 2^53 printed 9.007199254740992E15 and 1e-4 printed 0.0001 above.
    EXPECT_EQ(text.find('E') != std::string::npos,
              value != 0 && (magnitude >= 1e15 || magnitude < 1e-4));
  }
}

TEST(DecoderBinary, RawAndOtherTypes) {
  // Type 23 prints each byte as two uppercase hex digits; an empty value gives an empty text.
  EXPECT_EQ(DecodeHex(23, "01 AB FF"), "01ABFF");
  EXPECT_EQ(DecodeHex(23, ""), "");
  EXPECT_EQ(DecodeBytes(23, oragen::EncodeRawHex("00ff10")), "00FF10");
  // 10000 bytes must give all 20000 hex characters, so the output is not cut off at this size.
  std::vector<std::uint8_t> large(10000, 0x5A);
  std::string largeText;
  for (int i = 0; i < 10000; ++i) largeText += "5A";
  EXPECT_EQ(DecodeBytes(23, large), largeText);
  EXPECT_EQ(DecodeHex(8, "41 42"), "AB");     // LONG is text like VARCHAR2
  EXPECT_EQ(DecodeHex(24, "41 0F"), "410F");  // LONG RAW is hexadecimal like RAW
  // A type code that has no decoding and is not in the list below gives a fixed text with the code
  // appended.
  EXPECT_EQ(DecodeHex(114, ""), "type not support114");
  // Each of these codes is both never decoded and walked as null, and any bytes under them decode
  // to the <NULL> text.
  for (std::int32_t never : {58, 69, 105, 106, 111, 121, 122, 123, 208}) {
    EXPECT_TRUE(IsNeverDecodedType(never));
    EXPECT_TRUE(IsWalkedAsNull(never, false));
    EXPECT_EQ(DecodeHex(never, "01 02"), "<NULL>");
  }
  EXPECT_FALSE(IsNeverDecodedType(1));
  EXPECT_FALSE(IsNeverDecodedType(8));
  // LOBs are read (their locators), into a dump too: its record holds them
  // NULL, and the walk counts each value it could not carry.
  for (std::int32_t lob : {112, 113}) {
    EXPECT_FALSE(IsNeverDecodedType(lob));
    EXPECT_FALSE(IsWalkedAsNull(lob, false));
    EXPECT_FALSE(IsWalkedAsNull(lob, true));
  }
}

}  // namespace
}  // namespace kestrel

// BINARY_FLOAT and BINARY_DOUBLE in both byte orders, RAW, and the texts for
// type codes the decoder does not decode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "oragen/values.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;
using testing::DecodeHex;

constexpr std::int32_t kBinaryFloat = 100;
constexpr std::int32_t kBinaryDouble = 101;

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
  };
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
  EXPECT_LT(oragen::EncodeBinaryDouble(-1.0, oragen::Endian::kLittle),
            oragen::EncodeBinaryDouble(0.5, oragen::Endian::kLittle));
}

TEST(DecoderBinary, RawAndOtherTypes) {
  EXPECT_EQ(DecodeHex(23, "01 AB FF"), "01ABFF");
  EXPECT_EQ(DecodeHex(23, ""), "");
  EXPECT_EQ(DecodeBytes(23, oragen::EncodeRawHex("00ff10")), "00FF10");
  std::vector<std::uint8_t> large(10000, 0x5A);
  std::string largeText;
  for (int i = 0; i < 10000; ++i) largeText += "5A";
  EXPECT_EQ(DecodeBytes(23, large), largeText);
  EXPECT_EQ(DecodeHex(8, "41 42"), "type not support8");
  EXPECT_EQ(DecodeHex(24, "41"), "type not support24");
  EXPECT_EQ(DecodeHex(114, ""), "type not support114");
  for (std::int32_t never : {58, 69, 105, 106, 111, 112, 113, 121, 122, 123, 208}) {
    EXPECT_TRUE(IsNeverDecodedType(never));
    EXPECT_EQ(DecodeHex(never, "01 02"), "<NULL>");
  }
  EXPECT_FALSE(IsNeverDecodedType(1));
  EXPECT_FALSE(IsNeverDecodedType(8));
}

}  // namespace
}  // namespace kestrel

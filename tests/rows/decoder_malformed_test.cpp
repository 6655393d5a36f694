// Hostile values: every valid value cut at every shorter length, and random
// bytes of every type. The decoder must show a marker or a sensible text and
// never read past the value (the values sit in exactly sized heap buffers, so
// the address sanitizer sees any overread).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "oragen/values.h"
#include "rows/charset_converter.h"
#include "tests/rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::DecodeBytes;

// True only when the text starts with "<bad value: ", because rfind from position 0 can match only
// at the start.
bool IsMarker(const std::string& text) { return text.rfind("<bad value: ", 0) == 0; }

// Checks well-formed sequences by lead byte: below 0x80 is one byte, 0xF0 and up four, 0xE0 and up
// three, any other two; e.g. E2 82 AC has lead E2, so length 3, and both following bytes carry the
// 10xxxxxx continuation bits.
bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Leads 0x80..0xC1 (continuation bytes and overlong two-byte leads) and above 0xF4 are refused
    // outright.
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    // A sequence whose lead promises more bytes than remain fails instead of reading past the end.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Each case is decoded at every length from 0 up to one short of its full size; the full value is
// never tried.
TEST(DecoderMalformed, EveryTruncationOfAValidValue) {
  const oragen::DateTime time{2014, 12, 31, 23, 59, 59, 123456789};
  struct Case {
    const char* name;
    std::int32_t type;
    oragen::ValueBytes value;
    // Lengths listed here must give a normal value; every other cut must give a marker.
    std::vector<std::size_t> validLengths;  // shorter lengths that still decode normally
  };
  const Case cases[] = {
      {"NUMBER has no bytes", 2, oragen::EncodeNumber("-12345.678"), {1, 2, 3, 4, 5, 6}},
      {"DATE", 12, oragen::EncodeDate(time), {}},
      {"TIMESTAMP", 180, oragen::EncodeTimestamp(time, true), {7}},
      {"TIMESTAMP WITH LOCAL TIME ZONE", 231, oragen::EncodeTimestamp(time, true), {7}},
      {"TIMESTAMP WITH TIME ZONE", 181, oragen::EncodeTimestampTz(time, -330), {}},
      {"INTERVAL YEAR TO MONTH", 182, oragen::EncodeIntervalYearToMonth(-5, -2), {}},
      {"INTERVAL DAY TO SECOND", 183, oragen::EncodeIntervalDayToSecond(3, 4, 5, 6, 7), {}},
      {"BINARY_FLOAT", 100, oragen::EncodeBinaryFloat(1.5f, oragen::Endian::kLittle), {}},
      {"BINARY_DOUBLE", 101, oragen::EncodeBinaryDouble(-2.5, oragen::Endian::kBig), {}},
  };
  for (const Case& c : cases) {
    for (std::size_t length = 0; length < c.value.size(); ++length) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(length));
      const std::string text =
          DecodeBytes(c.type, oragen::ValueBytes(c.value.begin(), c.value.begin() + length));
      const bool valid =
          std::find(c.validLengths.begin(), c.validLengths.end(), length) != c.validLengths.end();
      // Marker exactly when the length is not a listed valid one.
      EXPECT_EQ(IsMarker(text), !valid) << text;
      if (!valid) {
        // The marker must name the type: for NUMBER only length 0 is invalid, so the whole case
        // name "NUMBER has no bytes" is the expected wording; for type 231 only "TIMESTAMP" is
        // required.
        EXPECT_NE(text.find(c.type == 231 ? "TIMESTAMP" : c.name), std::string::npos);
      }
    }
  }
  // Fixed cuts pin the exact marker wording, with needed and got byte counts.
  EXPECT_EQ(DecodeBytes(12, oragen::ValueBytes{0x78, 0x72, 0x0C}),
            "<bad value: DATE needs 7 bytes, got 3>");
  EXPECT_EQ(DecodeBytes(180, oragen::ValueBytes(9, 0x78)),
            "<bad value: TIMESTAMP needs 11 bytes, got 9>");
  EXPECT_EQ(DecodeBytes(2, {}), "<bad value: NUMBER has no bytes>");
}

// Fraction words and zone shifts the decoder must refuse give markers for TIMESTAMP, zoned
// TIMESTAMP and DAY TO SECOND alike.
TEST(DecoderMalformed, FractionsOfASecondOrMore) {
  // 1000000000 ns in the fraction words.
  EXPECT_TRUE(IsMarker(testing::DecodeHex(180, "78 72 0C 1F 18 3C 3C 3B 9A CA 00")));
  EXPECT_TRUE(IsMarker(testing::DecodeHex(181, "78 72 0C 1F 18 3C 3C FF FF FF FF 1C 3C")));
  EXPECT_TRUE(IsMarker(testing::DecodeHex(183, "80 00 00 03 40 41 42 BB 9A CA 00")));
  EXPECT_TRUE(IsMarker(testing::DecodeHex(183, "80 00 00 03 40 41 42 00 00 00 00")));
  // A zoned timestamp whose date must move but has no valid month.
  EXPECT_TRUE(IsMarker(testing::DecodeHex(181, "78 72 0D 1F 18 01 01 00 00 00 00 1C 3C")));
}

// A fixed seed of 99 makes any failing round repeat on every run.
TEST(DecoderMalformed, RandomBytesOfEveryType) {
  const CharsetConverter charsets = CharsetConverter::BuiltIn();
  std::mt19937 random(99);
  const std::int32_t types[] = {1, 2, 12, 23, 96, 100, 101, 180, 181, 182, 183, 231};
  const std::int32_t unicodeSets[] = {871, 873, 2000, 852, 31};
  for (int round = 0; round < 4000; ++round) {
    // Lengths 0..23, so empty values are drawn too.
    oragen::ValueBytes value(random() % 24);
    for (auto& b : value) b = static_cast<std::uint8_t>(random());
    const std::int32_t type = types[random() % std::size(types)];
    const std::int32_t charsetId = unicodeSets[random() % std::size(unicodeSets)];
    DecodeContext context;
    context.charsets = &charsets;
    // Both byte orders are exercised for every type.
    context.order = random() % 2 ? ByteOrder::kBig : ByteOrder::kLittle;
    const std::string text = DecodeBytes(type, value, context, charsetId);
    SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(charsetId) + ": " + text);
    // Whatever the bytes, charset or order, the output must be valid UTF-8.
    EXPECT_TRUE(IsValidUtf8(text));
    // Only types 1, 96 and 23 may yield empty text; every other type must produce something.
    if (type != 1 && type != 96 && type != 23) {
      EXPECT_FALSE(text.empty());
    }
  }
}

}  // namespace
}  // namespace kestrel

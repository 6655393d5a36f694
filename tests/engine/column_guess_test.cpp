// The byte rules a guessed column's values are judged by, and how a column's
// tally picks its type: each value is held to exactly its own heap bytes, so
// a rule that reads past a value is caught by the address sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/column_guess.h"
#include "rows/decoder_hex.h"

namespace kestrel {
namespace {

using testing::HexBytes;

// Holds one value's expected verdict under each of the five rules that follow.
struct ValueCase {
  const char* name;
  const char* hex;
  bool number, date, timestamp, utf8, singleByte;
};

// Every case goes through every rule, so a value must pass exactly the rules marked true. For
// example, "-1 with its terminator" passes NUMBER and both text rules but neither date rule.
TEST(ColumnGuess, EachValueIsHeldToItsTypesByteRules) {
  const ValueCase cases[] = {
      {"zero", "80", true, false, false, false, true},
      {"1", "C1 02", true, false, false, false, false},
      {"10001, a zero digit inside", "C3 02 01 02", true, false, false, false, false},
      {"-1 with its terminator (\">df\" too)", "3E 64 66", true, false, false, true, true},
      {"-1 without its terminator", "3E 64", false, false, false, true, true},
      {"a trailing zero digit", "C2 02 01", false, false, false, false, false},
      {"a leading zero digit", "C2 01 02", false, false, false, false, false},
      {"a digit past 100", "C1 65", false, false, false, false, true},
      {"an exponent alone", "C1", false, false, false, false, true},
      {"2000-01-01 00:00:00", "78 64 01 01 01 01 01", false, true, true, false, false},
      {"month 13", "78 64 0D 01 01 01 01", false, false, false, false, false},
      {"hour byte 0", "78 64 01 01 00 01 01", false, false, false, false, false},
      {"timestamp .123456", "78 78 02 1D 0D 1F 2E 07 5B CA 00", false, false, true, false, false},
      {"timestamp of 1e9 ns", "78 78 02 1D 0D 1F 2E 3B 9A CA 00", false, false, false, false,
       false},
      {"ascii text", "70 6C 61 69 6E 20 74 65 78 74", false, false, false, true, true},
      {"tab, line feed, carriage return", "41 09 0A 0D", false, false, false, true, true},
      {"UTF-8 text", "E6 95 B0 E6 8D AE", false, false, false, true, true},
      {"a lead byte without its continuation", "41 C3 28", false, false, false, false, true},
      {"an overlong form", "C0 AF", false, false, false, false, true},
      {"a surrogate", "ED A0 80", false, false, false, false, true},
      {"cut inside a sequence", "41 E6 95", false, false, false, false, true},
      {"a NUL byte", "00 41", false, false, false, false, false},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // HexBytes yields a vector of just the value's length, and Bytes wraps that storage. Any read
    // past the last byte therefore leaves the allocation.
    const std::vector<std::uint8_t> bytes = HexBytes(c.hex);
    const Bytes value(bytes);
    EXPECT_EQ(IsCleanNumber(value), c.number);
    EXPECT_EQ(IsCleanDate(value), c.date);
    EXPECT_EQ(IsCleanTimestamp(value), c.timestamp);
    EXPECT_EQ(IsCleanText(value, TextKind::kUtf8), c.utf8);
    EXPECT_EQ(IsCleanText(value, TextKind::kSingleByte), c.singleByte);
  }
}

// A BasicFile CLOB locator with storage in row and the 4 bytes "AB" in
// UCS-2 inline; the 20-byte locator of a CLOB with storage in row disabled
// (a published dump's); the same header as a BLOB's.
constexpr const char* kInlineClob =
    "00 54 00 01 02 0C 80 00 00 02 00 00 00 01 00 00 00 0A E4 4A "
    "00 14 09 00 00 00 00 00 00 04 00 00 00 00 00 01 00 41 00 42";
// These three constants are shared by the value cases and the column cases, so changing one
// affects both tests.
constexpr const char* kOutOfRowClob =
    "00 54 00 01 02 08 80 00 00 02 00 00 00 01 00 00 00 00 76 8F";
constexpr const char* kOutOfRowBlob =
    "00 54 00 01 01 08 00 00 00 01 00 00 00 01 00 00 00 00 76 90";

// Holds the expected verdicts under the rarer-type rules, plus the LOB type the locator check
// should report.
struct NewTypeCase {
  const char* name;
  std::string hex;
  bool timestampTz, yearToMonth, dayToSecond, binaryFloat, binaryDouble, utf16;
  std::int32_t lob;  // 0: no locator
  // Defaults to little. Only "float 1.5 of a big-endian set" sets kBig. Its twin with the same
  // bytes in little order must fail, which shows the byte order decides the result.
  ByteOrder order = ByteOrder::kLittle;
};

// Each value goes through all six rarer-type rules and the locator check. A value must pass only
// the ones its case marks.
TEST(ColumnGuess, EachValueIsHeldToTheRarerTypesByteRules) {
  using namespace oracle_type;
  const NewTypeCase cases[] = {
      // TIMESTAMP WITH TIME ZONE: 13 bytes, UTC then the offset or a region.
      {"UTC 2021-07-01 04:00:00.5 at +08:00", "78 79 07 01 05 01 01 1D CD 65 00 1C 3C", true,
       false, false, false, false, false, 0},
      {"a region id (US/Pacific)", "77 C7 0A 1E 05 01 01 00 00 00 00 89 9C", true, false, false,
       false, false, false, 0},
      {"an offset of +15:00", "78 79 07 01 05 01 01 00 00 00 00 23 3C", false, false, false,
       false, false, false, 0},
      {"an offset of -05 hours +30 minutes", "78 79 07 01 05 01 01 00 00 00 00 0F 5A", false,
       false, false, false, false, false, 0},
      {"month 13 at +00:00", "78 79 0D 01 05 01 01 00 00 00 00 14 3C", false, false, false,
       false, false, false, 0},
      // INTERVAL YEAR TO MONTH: years + 2^31, months + 60.
      {"+1-06", "80 00 00 01 42", false, true, false, false, false, false, 0},
      {"-0-06", "80 00 00 00 36", false, true, false, false, false, false, 0},
      {"years and months of opposite signs", "7F FF FF FF 42", false, false, false, false,
       false, false, 0},
      {"ten digits of years", "C0 00 00 00 3C", false, false, false, false, false, false, 0},
      {"twelve months", "80 00 00 01 48", false, false, false, false, false, false, 0},
      // INTERVAL DAY TO SECOND: 11 bytes, as long as a TIMESTAMP but never one.
      {"+3 04:05:06.5", "80 00 00 03 40 41 42 9D CD 65 00", false, false, true, false, false,
       false, 0},
      {"zero", "80 00 00 00 3C 3C 3C 80 00 00 00", false, false, true, false, false, false, 0},
      {"24 hours", "80 00 00 00 54 3C 3C 80 00 00 00", false, false, false, false, false, false,
       0},
      {"a second's worth of nanoseconds", "80 00 00 00 3C 3C 3C BB 9A CA 00", false, false,
       false, false, false, false, 0},
      {"a TIMESTAMP", "78 78 02 1D 0D 1F 2E 07 5B CA 00", false, false, false, false, false,
       false, 0},
      // BINARY_FLOAT and BINARY_DOUBLE: sign bit set when positive, all bits
      // inverted when negative; reversed in a big-endian set.
      {"float 1.5", "BF C0 00 00", false, false, false, true, false, false, 0},
      {"float -1", "40 7F FF FF", false, false, false, true, false, false, 0},
      {"float infinity", "FF 80 00 00", false, false, false, true, false, false, 0},
      {"float NaN", "FF C0 00 00", false, false, false, true, false, false, 0},
      {"float NaN with a payload", "FF C0 00 01", false, false, false, false, false, false, 0},
      {"float 1E20, past the usual magnitudes", "E0 AD 78 EC", false, false, false, false,
       false, false, 0},
      {"a float subnormal", "80 00 00 01", false, false, false, false, false, false, 0},
      {"float 1.5 of a big-endian set", "00 00 C0 BF", false, false, false, true, false, false, 0,
       ByteOrder::kBig},
      {"the same bytes in a little-endian set", "00 00 C0 BF", false, false, false, false, false,
       false, 0},
      {"double 1", "BF F0 00 00 00 00 00 00", false, false, false, false, true, false, 0},
      {"double -2.25", "3F FD FF FF FF FF FF FF", false, false, false, false, true, false, 0},
      {"double NaN", "FF F8 00 00 00 00 00 00", false, false, false, false, true, false, 0},
      {"double 1E300", "FE 37 E4 3C 88 00 75 9C", false, false, false, false, false, false, 0},
      // NVARCHAR2 text in AL16UTF16.
      {"Grüße", "00 47 00 72 00 FC 00 DF 00 65", false, false, false, false, false, true, 0},
      {"数据, whose bytes are also ASCII \"epcn\"", "65 70 63 6E", false, false, false,
       false, false, true, 0},
      {"a character beyond the first plane", "D8 3D DE 00", false, false, false, false, false,
       true, 0},
      {"an odd length", "00 41 00", false, false, false, false, false, false, 0},
      {"a control character", "00 41 00 01", false, false, false, false, false, false, 0},
      {"a lone surrogate", "D8 3D 00 41", false, false, false, false, false, false, 0},
      {"a private-use character", "E0 00", false, false, false, false, false, false, 0},
      // LOB locators.
      {"an in-row CLOB", kInlineClob, false, false, false, false, false, false, kClob},
      {"a CLOB out of row", kOutOfRowClob, false, false, false, false, false, false, kClob},
      {"a BLOB out of row", kOutOfRowBlob, false, false, false, false, false, false, kBlob},
      {"a BLOB with two-byte characters",
       "00 54 00 01 01 08 00 00 00 02 00 00 00 01 00 00 00 00 76 90", false, false, false,
       false, false, false, 0},
      {"version 2", "00 54 00 02 02 08 80 00 00 02 00 00 00 01 00 00 00 00 76 8F", false,
       false, false, false, false, false, 0},
      {"an out-of-row locator with bytes after it", std::string(kOutOfRowClob) + " 00 00",
       false, false, false, false, false, false, 0},
      {"inline data longer than the value",
       "00 54 00 01 02 0C 80 00 00 02 00 00 00 01 00 00 00 0A E4 4A "
       "00 14 09 00 00 00 00 00 00 20 00 00 00 00 00 01 00 41 00 42",
       false, false, false, false, false, false, 0},
  };
  for (const NewTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = HexBytes(c.hex);
    const Bytes value(bytes);
    EXPECT_EQ(IsCleanTimestampTz(value), c.timestampTz);
    EXPECT_EQ(IsCleanYearToMonth(value), c.yearToMonth);
    EXPECT_EQ(IsCleanDayToSecond(value), c.dayToSecond);
    EXPECT_EQ(IsCleanBinaryFloat(value, c.order), c.binaryFloat);
    EXPECT_EQ(IsCleanBinaryDouble(value, c.order), c.binaryDouble);
    EXPECT_EQ(IsCleanText(value, TextKind::kUtf16), c.utf16);
    // value_or(0) turns "no locator" into 0, so every case with lob 0 demands that the check find
    // no locator.
    EXPECT_EQ(CleanLobLocatorType(value).value_or(0), c.lob);
  }
}

// Holds the result decide() should give for a column built from the listed values.
struct ColumnCase {
  const char* name;
  std::vector<const char*> values;  // nullptr: a NULL
  std::int32_t typeNo;
  double confidence;
  // The text kind is compared only when the expected type is VARCHAR2.
  TextKind text = TextKind::kSingleByte;  // VARCHAR2 only
  // Precision is always compared, so cases that leave it at 0 require decide() to report 0.
  std::int32_t precision = 0;
  std::int32_t scale = -1;  // -1: not checked
};

// For example, in "numbers with one stray value" three of four values pass NUMBER, giving 0.75.
// "numbers" holds a NULL yet scores 1.0, so NULLs are left out of the count. "half numbers" falls
// back to RAW at 1.0. A column of only NULLs gives RAW at 0.0.
TEST(ColumnGuess, TheTypeMostValuesPassWins) {
  using namespace oracle_type;
  const ColumnCase cases[] = {
      {"numbers", {"C1 02", "3E 64 66", nullptr, "80"}, kNumber, 1.0},
      {"numbers with one stray value", {"C1 02", "C1 03", "C1 04", "FF FF FF"}, kNumber, 0.75},
      {"half numbers is not enough", {"C1 02", "FF FF FF"}, kRaw, 1.0},
      {"dates", {"78 64 01 01 01 01 01", "77 B4 0C 1F 18 3C 3C"}, kDate, 1.0},
      {"a fraction makes a timestamp",
       {"78 64 01 01 01 01 01", "78 78 02 1D 0D 1F 2E 07 5B CA 00"}, kTimestamp, 1.0},
      {"text", {"41 42", "E6 95 B0"}, kVarchar2, 1.0, TextKind::kUtf8},
      {"no values", {nullptr, nullptr}, kRaw, 0.0},
      // The rarer types, and the columns they must not take: a tie goes to
      // the type listed first in ColumnTally::decide.
      {"time zones", {"78 79 07 01 05 01 01 1D CD 65 00 1C 3C", "77 C7 0A 1E 05 01 01 00 00 00 00 89 9C"},
       kTimestampTz, 1.0, TextKind::kSingleByte, 0, 6},
      {"a zone finer than microseconds", {"78 79 07 01 05 01 01 07 5B CD 15 1C 3C"}, kTimestampTz,
       1.0, TextKind::kSingleByte, 0, 9},
      {"years to months", {"80 00 00 01 42", "80 00 03 E8 3C", nullptr}, kIntervalYearToMonth,
       1.0, TextKind::kSingleByte, 4, -1},
      {"days to seconds", {"80 00 00 03 40 41 42 9D CD 65 00", "80 00 00 00 3C 3C 3C 80 00 00 00"},
       kIntervalDayToSecond, 1.0, TextKind::kSingleByte, 2, 6},
      {"floats", {"BF C0 00 00", "40 7F FF FF", "80 00 00 00"}, kBinaryFloat, 1.0},
      {"doubles, one of an unusual magnitude",
       {"BF F0 00 00 00 00 00 00", "3F FD FF FF FF FF FF FF", "FE 37 E4 3C 88 00 75 9C"},
       kBinaryDouble, 2.0 / 3},
      {"a float column with one value of another size", {"BF C0 00 00", "BF C0 00 00 00"}, kRaw,
       1.0},
      {"four-byte numbers are NUMBER, not floats", {"C3 0D 23 2D", "C3 02 02 02"}, kNumber, 1.0},
      {"four-letter codes are text, not floats", {"41 42 43 44", "57 58 59 5A"}, kVarchar2, 1.0},
      {"eight random bytes are RAW", {"01 23 45 67 89 AB CD EF", "FE DC BA 98 76 54 32 10"}, kRaw,
       1.0},
      {"national text", {"00 47 00 72 00 FC 00 DF 00 65", "65 70 63 6E"}, kVarchar2, 1.0,
       TextKind::kUtf16},
      {"ASCII of even lengths stays VARCHAR2", {"41 42", "61 62 63 64"}, kVarchar2, 1.0},
      {"two-byte numbers (Hangul in UTF-16) stay NUMBER", {"C1 02", "C1 0B"}, kNumber, 1.0},
      {"CLOB locators", {kInlineClob, kOutOfRowClob}, kClob, 1.0},
      {"BLOB locators win a column of both", {kOutOfRowClob, kOutOfRowBlob}, kBlob, 1.0},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty tally, so no counts carry over between cases.
    ColumnTally tally;
    for (const char* hex : c.values) {
      // A null pointer in the list stands for a NULL and goes to addNull rather than add.
      if (!hex) {
        tally.addNull();
        continue;
      }
      const std::vector<std::uint8_t> bytes = HexBytes(hex);
      // bytes lives until the end of the loop body, so the Bytes view stays valid for the whole
      // add call.
      tally.add(Bytes(bytes));
    }
    const ColumnTally::Guess guess = tally.decide();
    EXPECT_EQ(guess.typeNo, c.typeNo);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so an expected 2.0 / 3 matches a
    // fraction computed another way.
    EXPECT_DOUBLE_EQ(guess.confidence, c.confidence);
    if (c.typeNo == kVarchar2) {
      EXPECT_EQ(guess.text, c.text);
    }
    EXPECT_EQ(guess.precision, c.precision);
    // A scale of -1 skips the check. The interval cases use this for the part they do not pin.
    if (c.scale >= 0) {
      EXPECT_EQ(guess.scale, c.scale);
    }
  }
}

// ASCII alone stays single-byte even though it is valid UTF-8. Only a multi-byte sequence that
// holds makes the column kUtf8. High bytes that break UTF-8 keep it single-byte.
TEST(ColumnGuess, TextIsUtf8OnlyWhenItsSequencesHold) {
  struct Case {
    const char* name;
    std::vector<const char*> values;
    TextKind kind;
  };
  const Case cases[] = {
      {"ascii alone", {"41 42", "43"}, TextKind::kSingleByte},
      {"UTF-8 sequences", {"41 42", "E6 95 B0"}, TextKind::kUtf8},
      {"high bytes that are no UTF-8", {"41 C3 28", "E9 74 E9"}, TextKind::kSingleByte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnTally tally;
    for (const char* hex : c.values) {
      const std::vector<std::uint8_t> bytes = HexBytes(hex);
      tally.add(Bytes(bytes));
    }
    const ColumnTally::Guess guess = tally.decide();
    // Every case here must still come out VARCHAR2. Only the text kind differs between them.
    EXPECT_EQ(guess.typeNo, oracle_type::kVarchar2);
    EXPECT_EQ(guess.text, c.kind);
  }
}

}  // namespace
}  // namespace kestrel

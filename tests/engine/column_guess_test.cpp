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

struct ValueCase {
  const char* name;
  const char* hex;
  bool number, date, timestamp, utf8, singleByte;
};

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
    const std::vector<std::uint8_t> bytes = HexBytes(c.hex);
    const Bytes value(bytes);
    EXPECT_EQ(IsCleanNumber(value), c.number);
    EXPECT_EQ(IsCleanDate(value), c.date);
    EXPECT_EQ(IsCleanTimestamp(value), c.timestamp);
    EXPECT_EQ(IsCleanText(value, TextKind::kUtf8), c.utf8);
    EXPECT_EQ(IsCleanText(value, TextKind::kSingleByte), c.singleByte);
  }
}

struct ColumnCase {
  const char* name;
  std::vector<const char*> values;  // nullptr: a NULL
  std::int32_t typeNo;
  double confidence;
};

TEST(ColumnGuess, TheTypeMostValuesPassWins) {
  using namespace oracle_type;
  const ColumnCase cases[] = {
      {"numbers", {"C1 02", "3E 64 66", nullptr, "80"}, kNumber, 1.0},
      {"numbers with one stray value", {"C1 02", "C1 03", "C1 04", "FF FF FF"}, kNumber, 0.75},
      {"half numbers is not enough", {"C1 02", "FF FF FF"}, kRaw, 1.0},
      {"dates", {"78 64 01 01 01 01 01", "77 B4 0C 1F 18 3C 3C"}, kDate, 1.0},
      {"a fraction makes a timestamp",
       {"78 64 01 01 01 01 01", "78 78 02 1D 0D 1F 2E 07 5B CA 00"}, kTimestamp, 1.0},
      {"text", {"41 42", "E6 95 B0"}, kVarchar2, 1.0},
      {"no values", {nullptr, nullptr}, kRaw, 0.0},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnTally tally;
    for (const char* hex : c.values) {
      if (!hex) {
        tally.addNull();
        continue;
      }
      const std::vector<std::uint8_t> bytes = HexBytes(hex);
      tally.add(Bytes(bytes));
    }
    const ColumnTally::Guess guess = tally.decide();
    EXPECT_EQ(guess.typeNo, c.typeNo);
    EXPECT_DOUBLE_EQ(guess.confidence, c.confidence);
  }
}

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
    EXPECT_EQ(guess.typeNo, oracle_type::kVarchar2);
    EXPECT_EQ(guess.text, c.kind);
  }
}

}  // namespace
}  // namespace kestrel

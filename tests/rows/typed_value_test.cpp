// Typed values: what the decoder keeps of a stored value, the text each face
// makes of it, and what a database load binds. A stored text that looks like
// one of the display's markers stays that text in every data form; a NULL
// is never a text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <kestrel/value_text.h>

#include "export/insert_statement.h"
#include "rows/column_decoder.h"

namespace kestrel {
namespace {

Value Decode(std::int32_t typeNo, const std::vector<std::uint8_t>& stored,
             std::int32_t charsetId = 1) {
  Value value;
  DecodeValue(value, typeNo, charsetId, Bytes(stored.data(), stored.size()), DecodeContext());
  return value;
}

Value Text(const std::string& text) {
  return Decode(1, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string Csv(const Value& value) {
  std::string out;
  AppendCsvField(out, value);
  return out;
}

TEST(TypedValue, StoredTextsThatLookLikeMarkersStayTextInEveryDataForm) {
  for (const std::string text :
       {"<NULL>", "<bad value: DATE needs 7 bytes, got 3>", "type not support114",
        "<LOB out of row>", "x<LOB cut: a chunk cannot be read>"}) {
    SCOPED_TRACE(text);
    const Value value = Text(text);
    EXPECT_EQ(value.kind(), ValueKind::kText);
    EXPECT_EQ(ValueText(value), text);  // the grid shows it as it is stored
    std::string data;
    AppendDataText(data, value);
    EXPECT_EQ(data, text);
    EXPECT_EQ(BindValue(value), DbValue(text));
    EXPECT_EQ(LossOf(value), ValueLoss::kNone);
  }
}

TEST(TypedValue, NullAndEmptyTextDifferInCsvAndBinds) {
  const Value null;
  const Value empty = Text("");
  EXPECT_EQ(ValueText(null), "<NULL>");
  EXPECT_EQ(Csv(null), "");
  EXPECT_EQ(Csv(empty), "\"\"");
  EXPECT_EQ(Csv(Text("<NULL>")), "<NULL>");
  EXPECT_EQ(Csv(Text("a,\"b\"")), "\"a,\"\"b\"\"\"");
  EXPECT_EQ(BindValue(null), DbValue());
  EXPECT_EQ(BindValue(empty), DbValue(std::string()));
}

TEST(TypedValue, NumbersKeepEveryDigitAndBindExactly) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::string text;
    DbValue bound;
  };
  const std::vector<Case> cases = {
      {"zero", {0x80}, "0", DbValue(std::int64_t{0})},
      {"7900", {0xC2, 0x50, 0x01}, "7900", DbValue(std::int64_t{7900})},
      {"-12.5", {0x3E, 0x59, 0x33, 0x66}, "-12.5", DbValue(DbDecimal{"-12.5"})},
      // 987654321098765432109876: beyond 64 bits, every digit kept.
      {"24 digits",
       {0xCC, 0x63, 0x4D, 0x37, 0x21, 0x0B, 0x63, 0x4D, 0x37, 0x21, 0x0B, 0x63, 0x4D},
       "987654321098765432109876", DbValue(DbDecimal{"987654321098765432109876"})},
      {"1E125", {0xFF, 0x0B}, "1E125", DbValue(DbDecimal{"1E125"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value value = Decode(2, c.stored);
    ASSERT_EQ(value.kind(), ValueKind::kNumber);
    EXPECT_EQ(ValueText(value), c.text);
    EXPECT_EQ(value.number().text(), c.text);
    EXPECT_EQ(BindValue(value), c.bound);
  }
}

TEST(TypedValue, UndecodableValuesCarryTheirReasonAndBindNullNeverZero) {
  const Value badNumber = Decode(2, {0xC1, 0x00});  // digit byte 0 is no digit
  EXPECT_EQ(badNumber.kind(), ValueKind::kUndecodable);
  EXPECT_EQ(badNumber.reason(), "NUMBER digit byte outside 1..100");
  EXPECT_EQ(ValueText(badNumber), "<bad value: NUMBER digit byte outside 1..100>");
  EXPECT_EQ(BindValue(badNumber), DbValue());
  EXPECT_EQ(LossOf(badNumber), ValueLoss::kUndecodable);
  EXPECT_EQ(Csv(badNumber), "");
  EXPECT_EQ(std::vector<std::uint8_t>(badNumber.bytes().begin(), badNumber.bytes().end()),
            (std::vector<std::uint8_t>{0xC1, 0x00}));

  const Value shortDate = Decode(12, {0x78, 0x72, 0x0C});
  EXPECT_EQ(shortDate.kind(), ValueKind::kUndecodable);
  EXPECT_EQ(ValueText(shortDate), "<bad value: DATE needs 7 bytes, got 3>");
  EXPECT_EQ(Decode(114, {1, 2}).kind(), ValueKind::kUnsupported);
  EXPECT_EQ(BindValue(Decode(114, {1, 2})), DbValue());
}

// A value lost with an unreachable piece of its row is marked where it is
// shown and never passes for a NULL or a shorter value in the data forms:
// an empty CSV field and a NULL bind, each counted as a loss.
TEST(TypedValue, LostValuesAreMarkedInTheGridAndNullInDataForms) {
  Value lost;
  lost.setLost(1, "row chain broken after the head at file 4 block 9 slot 4: no such slot");
  EXPECT_EQ(lost.kind(), ValueKind::kLost);
  EXPECT_FALSE(lost.isNull());
  EXPECT_EQ(ValueText(lost),
            "<lost: row chain broken after the head at file 4 block 9 slot 4: no such slot>");
  EXPECT_EQ(Csv(lost), "");
  EXPECT_FALSE(HasDataText(lost));
  EXPECT_EQ(BindValue(lost), DbValue());
  EXPECT_EQ(LossOf(lost), ValueLoss::kLost);
}

TEST(TypedValue, DatesAndTimestampsBindAsTheirFieldsNotThroughText) {
  // 2014-12-31 23:59:59 and the same with .123456789 s.
  const Value date = Decode(12, {120, 114, 12, 31, 24, 60, 60});
  ASSERT_EQ(date.kind(), ValueKind::kDateTime);
  const DateTime fields = date.dateTime();
  EXPECT_EQ(fields.year, 2014);
  EXPECT_EQ(fields.month, 12);
  EXPECT_EQ(fields.second, 59);
  EXPECT_EQ(BindValue(date), DbValue(DbDateTime{"2014-12-31 23:59:59", false}));
  const Value stamp = Decode(180, {120, 114, 12, 31, 24, 60, 60, 0x07, 0x5B, 0xCD, 0x15});
  EXPECT_EQ(ValueText(stamp), "2014-12-31 23:59:59.123457");
  EXPECT_EQ(BindValue(stamp), DbValue(DbDateTime{"2014-12-31 23:59:59.123456789", false}));
  // WITH TIME ZONE: UTC 2014-12-31 20:00 at +08:00 is 2015-01-01 04:00 local.
  const Value zoned =
      Decode(181, {120, 114, 12, 31, 21, 1, 1, 0, 0, 0, 0, 28, 60});
  EXPECT_EQ(ValueText(zoned), "2015-01-01 04:00:00.000000+08:00");
  EXPECT_EQ(BindValue(zoned), DbValue(DbDateTime{"2015-01-01 04:00:00.000000+08:00", true}));
}

TEST(TypedValue, BinaryFloatsKeepNanAndInfinities) {
  const Value inf = Decode(101, {0xFF, 0xF0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ValueText(inf), "INF");
  EXPECT_EQ(BindValue(inf), DbValue(std::numeric_limits<double>::infinity()));
  const Value nan = Decode(101, {0xFF, 0xF8, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(std::isnan(std::get<double>(BindValue(nan))));
}

}  // namespace
}  // namespace kestrel

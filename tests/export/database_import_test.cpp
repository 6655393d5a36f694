// The insert statement, the value bound for each kind of cell, and the row
// filter's reading of integers and dates.
#include "export/database_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/row_filter.h"

namespace kestrel {
namespace {

Trdsyscolumns Column(std::string name, std::int32_t typeNo) {
  Trdsyscolumns c;
  c.name = std::move(name);
  c.typeNo = typeNo;
  return c;
}

TEST(InsertStatement, QuotedUpperCaseNamesAndOneBindExpressionPerType) {
  EXPECT_EQ(InsertStatement("T", {Column("A", 2), Column("B", 12), Column("C", 23)}),
            " insert into \"T\"(\"A\",\"B\",\"C\") values "
            "(:p0,to_date(:p1,'yyyy-mm-dd HH24:mi:ss'),hextoraw(:p2))");
  // Names from a damaged dictionary cannot leave their quotes; lower case is
  // what the unquoted name would have meant.
  EXPECT_EQ(InsertStatement("we\"ird\n", {Column("x\"); drop table t; --", 1)}),
            " insert into \"WE_IRD\"(\"X_); DROP TABLE T; --\") values (:p0)");
  const struct {
    std::int32_t typeNo;
    const char* expression;
  } binds[] = {
      {1, ":p7"},  {2, ":p7"},  {24, "hextoraw(:p7)"},
      {180, "to_timestamp(:p7,'yyyy-mm-dd HH24:mi:ss.ff')"},
      {231, "to_timestamp(:p7,'yyyy-mm-dd HH24:mi:ss.ff')"},
      {181, "to_timestamp_tz(:p7,'yyyy-mm-dd HH24:mi:ss.ff TZH:TZM')"},
      {182, ":p7"}, {112, ":p7"}, {58, ":p7"},
  };
  for (const auto& b : binds) EXPECT_EQ(BindExpression(b.typeNo, 7), b.expression) << b.typeNo;
}

TEST(CellValue, ValuesByTypeAndTheNullMarkers) {
  const struct {
    std::int32_t typeNo;
    const char* cell;
    DbValue value;
  } cases[] = {
      {2, "12.5", 12.5},
      {2, "-0.001", -0.001},
      {2, "1E-5", 1e-5},
      {2, "abc", std::int64_t{0}},
      {2, "", std::int64_t{0}},
      // More digits than a double keeps: the text, so no digit is lost.
      {2, "1234567890123456789", std::string("1234567890123456789")},
      {2, "-12345678901234567.25", std::string("-12345678901234567.25")},
      {2, "123456789012345", 123456789012345.0},
      {101, "-2.25", -2.25},
      {100, "1E300", 1e300},
      {1, "plain text", std::string("plain text")},
      {12, "2014-12-31 23:59:59", std::string("2014-12-31 23:59:59")},
      {23, "DEADBEEF", std::string("DEADBEEF")},
      {183, "+3 04:05:06.500000", std::string("+3 04:05:06.500000")},
      {112, "clob text", DbValue()},  // LOBs always bind NULL
      {113, "00FF", DbValue()},
      {178, "12:00:00", DbValue()},
      {58, "anything", DbValue()},
      {1, "<NULL>", DbValue()},
      {2, "<NULL>", DbValue()},
      {8, "type not support8", DbValue()},
      {1, "<NULL> ", std::string("<NULL> ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.typeNo) + " " + c.cell);
    Result<DbValue> value = CellValue(c.typeNo, c.cell, '.');
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), c.value);
  }
  EXPECT_EQ(CellValue(2, "12,5", ',').value(), DbValue(12.5));
}

TEST(CellValue, BinaryFloatSpecialValuesBindAndOtherTextIsAnError) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(CellValue(100, "INF", '.').value(), DbValue(inf));
  EXPECT_EQ(CellValue(101, "-INF", '.').value(), DbValue(-inf));
  const DbValue nan = CellValue(101, "NAN", '.').value();
  ASSERT_TRUE(std::holds_alternative<double>(nan));
  EXPECT_TRUE(std::isnan(std::get<double>(nan)));

  Result<DbValue> bad = CellValue(101, "<bad value: 3 bytes>", '.');
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().message(), "'<bad value: 3 bytes>' is not a valid floating point value");
}

TEST(RowFilter, IntegerAndDateComparisons) {
  StringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(5);
  const char* cells[] = {"100", "101", "abc", "-1"};
  for (int r = 1; r <= 4; ++r) grid.SetCell(1, r, cells[r - 1]);
  auto integer = RowFilter::Make(1, "100", false, '.');
  ASSERT_TRUE(integer.ok());
  std::vector<bool> passed;
  for (int r = 1; r <= 4; ++r) passed.push_back(integer.value().passes(grid, r));
  EXPECT_EQ(passed, (std::vector<bool>{false, true, false, false}));

  const char* dates[] = {"2009-12-31 23:59:59", "2010-01-01 00:00:00", "<NULL>",
                         "2010-01-01 00:00:00.000001"};
  for (int r = 1; r <= 4; ++r) grid.SetCell(1, r, dates[r - 1]);
  auto date = RowFilter::Make(1, "2010-01-01", true, '.');
  ASSERT_TRUE(date.ok());
  passed.clear();
  for (int r = 1; r <= 4; ++r) passed.push_back(date.value().passes(grid, r));
  EXPECT_EQ(passed, (std::vector<bool>{false, true, false, true}));

  // "<NULL>" counts as 1900-01-01, so a filter before that takes it.
  EXPECT_TRUE(RowFilter::Make(1, "1899-12-31", true, '.').value().passes(grid, 3));
  EXPECT_TRUE(RowFilter::Make(1, "0", true, '.').value().off());
}

TEST(ParseFilterDateTime, AcceptedAndRefusedTexts) {
  EXPECT_EQ(ParseFilterDateTime("2010-1-2 3:04", '.'), (FilterDateTime{2010, 1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(ParseFilterDateTime("2020-02-29 12:30:45,5", ','),
            (FilterDateTime{2020, 2, 29, 12, 30, 45, 500000000}));
  for (const char* text : {"", "2010", "2010-02-30", "2019-02-29", "2010-01-01 24:00:00",
                           "2010-01-01 10", "2010-01-01T10:00:00", "2010-01-01 10:00:00 x",
                           "abc", "0000-01-01"}) {
    EXPECT_FALSE(ParseFilterDateTime(text, '.')) << text;
  }
  EXPECT_EQ(ParseInt32("+42"), 42);
  EXPECT_FALSE(ParseInt32("2147483648"));
  EXPECT_FALSE(ParseInt32("1.0"));
}

}  // namespace
}  // namespace kestrel

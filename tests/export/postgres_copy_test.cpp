// PostgreSQL's side of a load, without a server: the type each Oracle column
// becomes, the statements' quoting, and the COPY text of each kind of value,
// with the values PostgreSQL cannot hold written NULL and named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/oracle_types.h"
#include "export/postgres_copy_text.h"
#include "export/postgres_table.h"
#include "rows/column_decoder.h"

namespace kestrel {
namespace {

// Sets only name, type, length, precision and scale, leaving every other Trdsyscolumns field at
// its default. Cases then change one more field where they need it.
Trdsyscolumns Column(std::int32_t typeNo, std::int32_t length = 0, std::int32_t precision = 0,
                     std::int32_t scale = 0) {
  Trdsyscolumns column;
  column.name = "C";
  column.typeNo = typeNo;
  column.length = length;
  column.precisionNo = precision;
  column.scale = scale;
  return column;
}

TEST(PostgresTable, OracleTypesMapAsTheReadmeSays) {
  using namespace oracle_type;
  // kNone stands for an absent precision or scale, written as kMissingNumber as the dictionary
  // holds it.
  constexpr std::int32_t kNone = kMissingNumber;
  // national (charsetForm 2, length 40) and byChars (spare3 20, length 80) must both give
  // varchar(20), not a varchar of the byte length.
  Trdsyscolumns national = Column(kVarchar2, 40);
  national.charsetForm = 2;
  Trdsyscolumns byChars = Column(kVarchar2, 80);
  byChars.spare3 = 20;
  // NUMBER with scale 0 gives bigint up to 18 digits, and 19 digits gives numeric(19,0). A missing
  // precision, or a scale that is negative or above the precision, gives plain numeric. Precision
  // 126 with no scale gives double precision. TIMESTAMP digits are held to 6, so scale 9 gives
  // timestamp(6) and an absent scale in the timestamp with time zone case gives timestamptz(6).
  const struct {
    Trdsyscolumns column;
    const char* type;
  } cases[] = {
      {Column(kNumber, 22, 10, 2), "numeric(10,2)"},
      {Column(kNumber, 22, kNone, kNone), "numeric"},
      {Column(kNumber, 22, 18, 0), "bigint"},
      {Column(kNumber, 22, 19, 0), "numeric(19,0)"},
      {Column(kNumber, 22, kNone, 0), "numeric"},  // NUMBER(*,0): up to 38 digits
      {Column(kNumber, 22, 3, 5), "numeric"},      // NUMBER(3,5) has no numeric(p,s)
      {Column(kNumber, 22, 5, -2), "numeric"},
      {Column(kNumber, 22, 126, kNone), "double precision"},  // FLOAT
      {Column(kBinaryFloat), "real"},
      {Column(kBinaryDouble), "double precision"},
      {Column(kVarchar2, 40), "varchar(40)"},
      {national, "varchar(20)"},
      {byChars, "varchar(20)"},
      {Column(kChar, 10), "char(10)"},
      {Column(kClob), "text"},
      {Column(kLong), "text"},
      {Column(kRaw, 16), "bytea"},
      {Column(kLongRaw), "bytea"},
      {Column(kBlob), "bytea"},
      {Column(kDate, 7), "timestamp(0)"},
      {Column(kTimestamp, 11, 0, 9), "timestamp(6)"},
      {Column(kTimestamp, 11, 0, 3), "timestamp(3)"},
      {Column(kTimestampTz, 13, 0, kNone), "timestamptz(6)"},
      {Column(kTimestampLtz, 11, 0, 0), "timestamptz(0)"},
      {Column(kIntervalYearToMonth, 5), "interval"},
      {Column(kIntervalDayToSecond, 11), "interval"},
      {Column(kRowid, 10), "text"},
      {Column(kUrowid, 4000), "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column.typeNo) + " " + c.type);
    EXPECT_EQ(PostgresColumn(c.column).typeText, c.type);
  }
}

// Identifiers are double-quoted with inner double quotes doubled, so a name such as a"b; DROP
// stays one identifier. nullFlag 1 adds NOT NULL, and NUMBER(6,0) becomes bigint. PgQuoteLiteral
// doubles single quotes the same way.
TEST(PostgresTable, NamesAreQuotedAsStoredAndNotNullKept) {
  Trdsyscolumns id = Column(oracle_type::kNumber, 22, 6, 0);
  id.name = "ID";
  id.nullFlag = 1;
  Trdsyscolumns odd = Column(oracle_type::kVarchar2, 10);
  odd.name = "a\"b; DROP";
  EXPECT_EQ(PgCreateTable("SCOTT", "EMP\"X", {PostgresColumn(id), PostgresColumn(odd)}),
            "CREATE TABLE \"SCOTT\".\"EMP\"\"X\" (\"ID\" bigint NOT NULL, \"a\"\"b; DROP\" "
            "varchar(10))");
  EXPECT_EQ(PgQuoteLiteral("it's"), "'it''s'");
}

// Runs the column decoder on stored bytes as column 1 with a default DecodeContext, giving the
// same kind of Value the COPY writer gets from a table read.
Value Decode(std::int32_t typeNo, const std::vector<std::uint8_t>& stored) {
  Value value;
  DecodeValue(value, typeNo, 1, Bytes(stored.data(), stored.size()), DecodeContext());
  return value;
}
Value Text(const std::string& text) {
  return Decode(oracle_type::kVarchar2, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A text value as the decoder leaves it, whatever its bytes.
Value TextHolding(const std::string& text) {
  Value value;
  value.startText(oracle_type::kVarchar2) = text;
  value.finishText({});
  return value;
}

// Writes a one-column row (column C of the given type) and returns the field without its line
// feed. why gets the first problem's text, or "" when there is none. The line feed is checked
// before it is cut off, since every row must end in '\n'.
std::string CopyField(const Value& value, PgType type, std::string* why = nullptr) {
  PgColumn column;
  column.name = "C";
  column.type = type;
  std::string out;
  std::vector<PgCellProblem> problems;
  AppendCopyRow(out, {value}, {column}, problems);
  if (why) *why = problems.empty() ? "" : problems.front().why;
  EXPECT_EQ(out.back(), '\n');
  return out.substr(0, out.size() - 1);
}

// Every case must give its exact COPY field and report no problem. Tab, line feed, carriage return
// and backslash are written as \t, \n, \r and \\, NULL is \N, and the bytea hex prefix has its
// backslash doubled by the same text escaping.
TEST(PostgresCopyText, EachKindOfValueAsTheServerReadsIt) {
  using namespace oracle_type;
  const struct {
    const char* name;
    Value value;
    PgType type;
    const char* field;
  } cases[] = {
      {"NULL", Value(), PgType::kText, "\\N"},
      {"38 digits", Decode(kNumber, {0xD3, 0x0D, 0x23, 0x39, 0x4F, 0x5B, 0x0D, 0x23, 0x39, 0x4F,
                                     0x5B, 0x0D, 0x23, 0x39, 0x4F, 0x5B, 0x0D, 0x23, 0x39, 0x4F}),
       PgType::kNumeric, "12345678901234567890123456789012345678"},
      {"19-digit key into bigint", Decode(kNumber, {0xCA, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02,
                                                    0x18, 0x2E, 0x44, 0x5A}),
       PgType::kBigint, "1234567890123456789"},
      {"small fraction", Decode(kNumber, {0xBF, 0x02}), PgType::kNumeric, "0.0001"},
      {"text with every escape", Text("a\tb\nc\rd\\e"), PgType::kText, "a\\tb\\nc\\rd\\\\e"},
      {"RAW", Decode(kRaw, {0xDE, 0xAD, 0x00}), PgType::kBytea, "\\\\xdead00"},
      {"DATE", Decode(kDate, {0x78, 0x72, 0x0C, 0x1F, 0x18, 0x3C, 0x3C}), PgType::kTimestamp,
       "2014-12-31 23:59:59"},
      {"DATE before 1582 keeps its day", Decode(kDate, {0x70, 0x64, 0x0A, 0x05, 0x01, 0x01, 0x01}),
       PgType::kTimestamp, "1200-10-05 00:00:00"},
      {"DATE BC", Decode(kDate, {0x64, 0x38, 0x03, 0x0F, 0x01, 0x01, 0x01}), PgType::kTimestamp,
       "0044-03-15 00:00:00 BC"},
      {"TIMESTAMP with nanoseconds",
       Decode(kTimestamp, {0x78, 0x78, 0x02, 0x1D, 0x0D, 0x1F, 0x2E, 0x07, 0x5B, 0xCD, 0x15}),
       PgType::kTimestamp, "2020-02-29 12:30:45.123456789"},
      {"TIMESTAMP WITH TIME ZONE at +08:00",
       Decode(kTimestampTz,
              {0x78, 0x79, 0x07, 0x01, 0x05, 0x01, 0x01, 0x1D, 0xCD, 0x65, 0x00, 0x1C, 0x3C}),
       PgType::kTimestampTz, "2021-07-01 12:00:00.500000000+08:00"},
      {"BINARY_DOUBLE NaN", Decode(kBinaryDouble, {0xFF, 0xF8, 0, 0, 0, 0, 0, 0}),
       PgType::kDouble, "NaN"},
      {"BINARY_FLOAT -Infinity", Decode(kBinaryFloat, {0x00, 0x7F, 0xFF, 0xFF}), PgType::kReal,
       "-Infinity"},
      {"INTERVAL YEAR TO MONTH", Decode(kIntervalYearToMonth, {0x80, 0x00, 0x00, 0x01, 0x42}),
       PgType::kInterval, "1 years 6 months"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(CopyField(c.value, c.type, &why), c.field);
    EXPECT_EQ(why, "");
  }
}

// A value the column cannot hold is written as \N, and the problem's text names the value and the
// limit: a NUL inside text, a date before 4713 BC, or a fraction bound for bigint.
TEST(PostgresCopyText, ValuesPostgresCannotHoldGoInAsNullAndAreNamed) {
  using namespace oracle_type;
  const struct {
    const char* name;
    Value value;
    PgType type;
    const char* why;
  } cases[] = {
      {"NUL in text", TextHolding(std::string("a\0b", 3)), PgType::kText,
       "holds a NUL character, which PostgreSQL text cannot hold"},
      {"before 4713 BC", Decode(kDate, {0x34, 0x64, 0x01, 0x01, 0x01, 0x01, 0x01}),
       PgType::kTimestamp, "is dated 4800 BC, before PostgreSQL's earliest (4713 BC)"},
      {"fraction into bigint", Decode(kNumber, {0xC1, 0x02, 0x33}), PgType::kBigint,
       "is 1.5, not an integer a bigint column holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(CopyField(c.value, c.type, &why), "\\N");
    EXPECT_EQ(why, c.why);
  }
  // What the read could not give is NULL too, but no news here: the read's
  // report counts it.
  std::string why;
  // A two-byte DATE is shorter than the decoder needs, so it reads as NULL; why stays empty
  // because that loss is counted by the read, not by the COPY writer.
  EXPECT_EQ(CopyField(Decode(kDate, {0x78, 0x72}), PgType::kTimestamp, &why), "\\N");
  EXPECT_EQ(why, "");
}

// A row is its fields joined by tabs and ended by a line feed. An empty string stays an empty
// field, not \N, and a row shorter than the column list is padded with \N, so "y" becomes y, \N,
// \N.
TEST(PostgresCopyText, RowsSplitByTabsEndedByLineFeeds) {
  std::vector<PgColumn> columns(3);
  columns[0].type = PgType::kText;
  columns[1].type = PgType::kText;
  columns[2].type = PgType::kText;
  std::string out;
  std::vector<PgCellProblem> problems;
  AppendCopyRow(out, {Text("x"), Value(), Text("")}, columns, problems);
  AppendCopyRow(out, {Text("y")}, columns, problems);  // a short row: the rest NULL
  EXPECT_EQ(out, "x\t\\N\t\ny\t\\N\t\\N\n");
}

}  // namespace
}  // namespace kestrel

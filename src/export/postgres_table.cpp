/*
 * Maps an Oracle column definition to a PostgreSQL column and builds the quoted names and
 * statements that create the table. PostgresColumn picks the type by Oracle type code, using
 * helpers for NUMBER's precision and scale, character lengths and fractional-second digits, then
 * sets the name and NOT NULL flag. The quoting functions double the quote character and replace or
 * drop NUL, and PgCreateTable joins quoted names with their type texts.
 */
#include "export/postgres_table.h"

#include <algorithm>

#include "dictionary/oracle_types.h"

namespace kestrel {
namespace {

constexpr std::int32_t kNationalCharsetForm = 2;
// NUMBER(p,0) up to this many digits becomes bigint; a 19-digit integer can pass
// 9223372036854775807.
constexpr std::int32_t kLongestBigintDigits = 18;  // every 18-digit integer fits 64 bits
constexpr std::int32_t kMostPgFractionDigits = 6;  // PostgreSQL keeps microseconds
constexpr std::int32_t kOracleDefaultFractionDigits = 6;

// A character column's length in characters: COL$ keeps it apart (SPARE3)
// for character-length semantics; otherwise the byte length, halved for the
// national types (AL16UTF16, two bytes a character).
std::int32_t Characters(const Trdsyscolumns& column) {
  // A positive spare3 is taken as the character count as it stands.
  if (column.spare3 > 0) return column.spare3;
  // Forty bytes give 20 characters; the floor of 1 keeps a zero or one-byte length from giving
  // varchar(0) or char(0), which PostgreSQL rejects.
  if (column.charsetForm == kNationalCharsetForm) return std::max(column.length / 2, 1);
  return std::max(column.length, 1);
}

// The fractional-second digits PostgreSQL keeps of a datetime column.
std::string FractionDigits(std::int32_t stored) {
  // A stored value outside 0..9 falls back to 6, and the result is capped at 6: 9 gives 6, 3 stays
  // 3.
  const std::int32_t digits = stored >= 0 && stored <= 9 ? stored : kOracleDefaultFractionDigits;
  return std::to_string(std::min(digits, kMostPgFractionDigits));
}

PgColumn Typed(PgType type, std::string text) {
  PgColumn column;
  column.type = type;
  column.typeText = std::move(text);
  return column;
}

PgColumn NumberColumn(const Trdsyscolumns& c) {
  // A precision that is missing or zero counts as none.
  const bool hasPrecision = c.precisionNo != kMissingNumber && c.precisionNo > 0;
  const bool hasScale = c.scale != kMissingNumber;
  if (hasPrecision && !hasScale) return Typed(PgType::kDouble, "double precision");  // FLOAT(b)
  if (!hasPrecision) return Typed(PgType::kNumeric, "numeric");  // NUMBER, NUMBER(*,s)
  // NUMBER(10) becomes bigint, while NUMBER(19) goes on to numeric(19,0).
  if (c.scale == 0 && c.precisionNo <= kLongestBigintDigits) return Typed(PgType::kBigint, "bigint");
  // numeric(p,s) needs 0 <= s <= p; Oracle's NUMBER(3,5) and NUMBER(5,-2) do not fit it.
  if (c.scale < 0 || c.scale > c.precisionNo) return Typed(PgType::kNumeric, "numeric");
  // NUMBER(10,2) gives numeric(10,2).
  return Typed(PgType::kNumeric,
               "numeric(" + std::to_string(c.precisionNo) + "," + std::to_string(c.scale) + ")");
}

}  // namespace

PgColumn PostgresColumn(const Trdsyscolumns& c) {
  PgColumn column;
  switch (c.typeNo) {
    case oracle_type::kNumber:
      column = NumberColumn(c);
      break;
    case oracle_type::kBinaryFloat:
      column = Typed(PgType::kReal, "real");
      break;
    case oracle_type::kBinaryDouble:
      column = Typed(PgType::kDouble, "double precision");
      break;
    case oracle_type::kVarchar2:
    case oracle_type::kVarchar:
      column = Typed(PgType::kText, "varchar(" + std::to_string(Characters(c)) + ")");
      break;
    case oracle_type::kChar:
      column = Typed(PgType::kText, "char(" + std::to_string(Characters(c)) + ")");
      break;
    case oracle_type::kRaw:
    case oracle_type::kLongRaw:
    case oracle_type::kBlob:
      column = Typed(PgType::kBytea, "bytea");
      break;
    case oracle_type::kDate:
      // The precision 0 keeps whole seconds.
      column = Typed(PgType::kTimestamp, "timestamp(0)");
      break;
    case oracle_type::kTimestamp:
      // The fractional digits come from scale, so a scale of 9 gives timestamp(6).
      column = Typed(PgType::kTimestamp, "timestamp(" + FractionDigits(c.scale) + ")");
      break;
    case oracle_type::kTimestampTz:
    case oracle_type::kTimestampLtz:
      column = Typed(PgType::kTimestampTz, "timestamptz(" + FractionDigits(c.scale) + ")");
      break;
    case oracle_type::kIntervalYearToMonth:
    case oracle_type::kIntervalDayToSecond:
      column = Typed(PgType::kInterval, "interval");
      break;
    // The column is still created as text, so every Oracle type gives some column.
    default:  // CLOB, NCLOB, LONG, ROWID, UROWID, and types with no counterpart
      column = Typed(PgType::kText, "text");
      break;
  }
  column.name = c.name;
  // Both zero and the missing marker leave the column nullable.
  column.notNull = c.nullFlag != 0 && c.nullFlag != kMissingNumber;
  return column;
}

std::string PgQuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  // The name a"b becomes "a""b"; quoting also keeps case and any character as stored.
  for (const char ch : name) {
    if (ch == '"') {
      quoted += "\"\"";
    } else {
      quoted += ch == '\0' ? '_' : ch;
    }
  }
  return quoted + "\"";
}

std::string PgQualifiedName(std::string_view schema, std::string_view table) {
  return PgQuoteIdentifier(schema) + "." + PgQuoteIdentifier(table);
}

std::string PgCreateTable(std::string_view schema, std::string_view table,
                          const std::vector<PgColumn>& columns) {
  std::string sql = "CREATE TABLE " + PgQualifiedName(schema, table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += PgQuoteIdentifier(columns[i].name) + " " + columns[i].typeText;
    if (columns[i].notNull) sql += " NOT NULL";
  }
  return sql + ")";
}

std::string PgQuoteLiteral(std::string_view text) {
  std::string quoted = "'";
  for (const char ch : text) {
    // Quotes are doubled and NUL dropped, since PostgreSQL text cannot hold NUL: it's becomes
    // 'it''s'.
    if (ch == '\'') {
      quoted += "''";
    } else if (ch != '\0') {
      quoted += ch;
    }
  }
  return quoted + "'";
}

}  // namespace kestrel

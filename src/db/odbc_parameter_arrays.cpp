// Decimal shapes and column-wise parameter arrays for the ODBC session.
#include "db/odbc_parameter_arrays.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace kestrel {
namespace {

// Zoned and unzoned date-times are separate kinds because they bind as different SQL types, so one
// array cannot mix them.
enum class Kind { kNull, kText, kDouble, kInteger, kDecimal, kBytes, kDateTime, kZonedDateTime };

Kind KindOf(const DbValue& value) {
  if (std::holds_alternative<std::string>(value)) return Kind::kText;
  if (std::holds_alternative<double>(value)) return Kind::kDouble;
  if (std::holds_alternative<std::int64_t>(value)) return Kind::kInteger;
  if (std::holds_alternative<DbDecimal>(value)) return Kind::kDecimal;
  if (std::holds_alternative<DbBytes>(value)) return Kind::kBytes;
  if (const auto* dateTime = std::get_if<DbDateTime>(&value)) {
    return dateTime->withZone ? Kind::kZonedDateTime : Kind::kDateTime;
  }
  return Kind::kNull;
}

// The kind an array holding both kinds binds as, or none when no one type
// carries both.
std::optional<Kind> Merge(Kind a, Kind b) {
  // NULL merges with anything, and integer with decimal gives decimal. Every other mix, such as
  // text with integer, gives nullopt, and that ends the rows one array call takes.
  if (a == b || b == Kind::kNull) return a;
  if (a == Kind::kNull) return b;
  if ((a == Kind::kInteger && b == Kind::kDecimal) ||
      (a == Kind::kDecimal && b == Kind::kInteger)) {
    return Kind::kDecimal;
  }
  return std::nullopt;
}

// What one marker's array needs so far: its kind, the longest text or decimal
// text, and the widest whole part and scale of its decimals.
struct ArrayShape {
  Kind kind = Kind::kNull;
  std::size_t longest = 0;
  // The widest count of digits before the point. For integers the sign is included, because whole
  // is counted from their text.
  SQLULEN whole = 0;
  SQLSMALLINT scale = 0;

  // Double and integer have fixed widths. Text-like kinds use the longest value, with at least 1
  // byte so that an array of empty values still has a stride. An all-NULL array also uses 1.
  std::size_t elementBytes() const {
    switch (kind) {
      case Kind::kDouble:
        return sizeof(SQLDOUBLE);
      case Kind::kInteger:
        return sizeof(SQLBIGINT);
      case Kind::kText:
      case Kind::kDecimal:
      case Kind::kBytes:
      case Kind::kDateTime:
      case Kind::kZonedDateTime:
        return std::max<std::size_t>(1, longest);
      case Kind::kNull:
        break;
    }
    return 1;
  }
};

// 24 characters hold any int64 in decimal, the longest being the 20 characters of its minimum with
// the sign.
struct IntegerText {
  char digits[24];
  std::size_t size;
};

IntegerText TextOfInteger(std::int64_t value) {
  IntegerText text{};
  text.size = static_cast<std::size_t>(
      std::to_chars(text.digits, text.digits + sizeof(text.digits), value).ptr - text.digits);
  return text;
}

// The shape with one more value, or none when the value's kind does not fit.
std::optional<ArrayShape> WithValue(ArrayShape shape, const DbValue& value) {
  const std::optional<Kind> kind = Merge(shape.kind, KindOf(value));
  if (!kind) return std::nullopt;
  shape.kind = *kind;
  if (const auto* text = std::get_if<std::string>(&value)) {
    shape.longest = std::max(shape.longest, text->size());
  } else if (const auto* binary = std::get_if<DbBytes>(&value)) {
    shape.longest = std::max(shape.longest, binary->bytes.size());
  } else if (const auto* dateTime = std::get_if<DbDateTime>(&value)) {
    shape.longest = std::max(shape.longest, dateTime->text.size());
  } else if (const auto* decimal = std::get_if<DbDecimal>(&value)) {
    const DecimalShape decimalShape = ShapeOfDecimal(decimal->text);
    shape.longest = std::max(shape.longest, decimal->text.size());
    // whole is precision minus scale: "123.45" has precision 5 and scale 2, giving a whole part of
    // 3.
    shape.whole =
        std::max(shape.whole, decimalShape.precision - static_cast<SQLULEN>(decimalShape.scale));
    shape.scale = std::max(shape.scale, decimalShape.scale);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    // Kept in case the array turns decimal: the integer's text then.
    const IntegerText text = TextOfInteger(*integer);
    shape.longest = std::max(shape.longest, text.size);
    shape.whole = std::max<SQLULEN>(shape.whole, text.size);
  }
  return shape;
}

// A column index that is negative or past the row's end reads as NULL, through a shared static
// value.
const DbValue& ValueAt(const std::vector<DbValue>& row, int column) {
  static const DbValue kNull;
  return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column] : kNull;
}

// Writes one value into slot k. The buffer must already be sized for the slot from shapes built
// over these same rows, so every value fits its elementBytes.
void FillElement(OdbcParameterArray& array, Kind kind, std::size_t k, const DbValue& value) {
  char* element = array.buffer.data() + k * static_cast<std::size_t>(array.elementBytes);
  SQLLEN& indicator = array.indicators[k];
  if (const auto* text = std::get_if<std::string>(&value)) {
    std::memcpy(element, text->data(), text->size());
    indicator = static_cast<SQLLEN>(text->size());
  } else if (const auto* binary = std::get_if<DbBytes>(&value)) {
    if (!binary->bytes.empty()) std::memcpy(element, binary->bytes.data(), binary->bytes.size());
    indicator = static_cast<SQLLEN>(binary->bytes.size());
  } else if (const auto* dateTime = std::get_if<DbDateTime>(&value)) {
    std::memcpy(element, dateTime->text.data(), dateTime->text.size());
    indicator = static_cast<SQLLEN>(dateTime->text.size());
  } else if (const auto* decimal = std::get_if<DbDecimal>(&value)) {
    std::memcpy(element, decimal->text.data(), decimal->text.size());
    indicator = static_cast<SQLLEN>(decimal->text.size());
  } else if (const auto* real = std::get_if<double>(&value)) {
    const SQLDOUBLE number = *real;
    std::memcpy(element, &number, sizeof(number));
    indicator = 0;
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    // An integer in an array that turned decimal is written as its text, matching the width
    // WithValue already counted for it.
    if (kind == Kind::kDecimal) {
      const IntegerText text = TextOfInteger(*integer);
      std::memcpy(element, text.digits, text.size);
      indicator = static_cast<SQLLEN>(text.size);
    } else {
      const SQLBIGINT number = *integer;
      std::memcpy(element, &number, sizeof(number));
      indicator = 0;
    }
  } else {
    indicator = SQL_NULL_DATA;
  }
}

}  // namespace

// Counts the integer digits (leading zeros skipped), the fraction digits and the exponent.
// "0012.340" has integer digits 2 and fraction digits 3, so precision 5 and scale 3. For "1.5E-3"
// the exponent gives scale 1+3 = 4 and whole max(0, 1-3) = 0, so precision 4, which matches
// 0.0015.
DecimalShape ShapeOfDecimal(std::string_view text) {
  long long integerDigits = 0;
  long long fractionDigits = 0;
  bool point = false;
  bool leading = true;
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
  for (; k < text.size() && (text[k] == '.' || (text[k] >= '0' && text[k] <= '9')); ++k) {
    if (text[k] == '.') {
      point = true;
    } else if (point) {
      ++fractionDigits;
    } else if (!(leading && text[k] == '0')) {
      leading = false;
      ++integerDigits;
    }
  }
  long long exponent = 0;
  // An exponent is read only when a character follows the E; a leading '+' is skipped. If
  // from_chars parses nothing, the exponent stays 0.
  if (k + 1 < text.size() && (text[k] == 'E' || text[k] == 'e')) {
    std::from_chars(text.data() + k + (text[k + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    exponent = std::clamp(exponent, -1000LL, 1000LL);
  }
  // The exponent moves the point: digits cross from one side to the other.
  const long long scale = std::clamp(fractionDigits - exponent, 0LL, 32767LL);
  const long long whole = std::max(0LL, integerDigits + exponent);
  DecimalShape shape;
  shape.scale = static_cast<SQLSMALLINT>(scale);
  // At least 1, so that "0" or "-0" still gets a valid precision.
  shape.precision = static_cast<SQLULEN>(std::max(1LL, whole + scale));
  return shape;
}

// Works in two passes. The first takes rows while every marker's shape can absorb the row and the
// widened arrays stay within maxBytes. The second sizes each array from the final shapes and fills
// it. The return value is the number of rows taken, from first onward, for the caller to advance
// by. The first row is always taken, because NULL merges with any kind and the byte limit applies
// only after that row. It is 0 only when first is past the end or maxRows is 0.
std::size_t FillOdbcParameterArrays(const std::vector<std::vector<DbValue>>& rows,
                                    std::size_t first, std::size_t maxRows, std::size_t maxBytes,
                                    const std::vector<int>& valueColumn,
                                    std::vector<OdbcParameterArray>* arrays) {
  const std::size_t markers = valueColumn.size();
  std::vector<ArrayShape> shapes(markers);
  // next is scratch space that is swapped in only when the whole row fits. A row that is turned
  // away therefore leaves the shapes as they were.
  std::vector<ArrayShape> next(markers);
  std::size_t taken = 0;
  while (first + taken < rows.size() && taken < maxRows) {
    const std::vector<DbValue>& row = rows[first + taken];
    bool fits = true;
    std::size_t rowBytes = 0;
    for (std::size_t m = 0; m < markers && fits; ++m) {
      const std::optional<ArrayShape> shape = WithValue(shapes[m], ValueAt(row, valueColumn[m]));
      fits = shape.has_value();
      if (fits) {
        next[m] = *shape;
        rowBytes += next[m].elementBytes();
      }
    }
    // Every element of an array is as wide as the widest one, so (taken+1)*rowBytes is the total
    // if the row is taken. With maxBytes 1000, after 8 rows a row width of 120 gives 9*120 = 1080,
    // so 8 rows are sent.
    if (taken > 0 && (!fits || (taken + 1) * rowBytes > maxBytes)) break;
    shapes.swap(next);
    ++taken;
  }

  arrays->assign(markers, OdbcParameterArray{});
  for (std::size_t m = 0; m < markers; ++m) {
    const ArrayShape& shape = shapes[m];
    OdbcParameterArray& array = (*arrays)[m];
    array.elementBytes = static_cast<SQLLEN>(shape.elementBytes());
    switch (shape.kind) {
      case Kind::kText:
        array.sqlType = shape.longest > kLongTextBytes ? SQL_LONGVARCHAR : SQL_VARCHAR;
        array.columnSize = std::max<SQLULEN>(1, shape.longest);
        break;
      case Kind::kDecimal:
        // The text itself, typed as a numeric wide enough for every value, so
        // the driver and server convert it without passing through a double.
        array.sqlType = SQL_NUMERIC;
        // Digits before the point plus digits after it: whole 3 and scale 2 bind as a numeric of
        // size 5 with 2 decimal digits.
        array.columnSize = std::max<SQLULEN>(1, shape.whole + static_cast<SQLULEN>(shape.scale));
        array.decimalDigits = shape.scale;
        break;
      case Kind::kBytes:
        array.cType = SQL_C_BINARY;
        array.sqlType = BinarySqlType(shape.longest);
        array.columnSize = std::max<SQLULEN>(1, shape.longest);
        break;
      case Kind::kDateTime:
        // ISO text the driver converts to the timestamp type.
        array.sqlType = SQL_TYPE_TIMESTAMP;
        // At least 19 characters, the length of "YYYY-MM-DD HH:MM:SS", with 9 decimal digits for a
        // nanosecond fraction.
        array.columnSize = std::max<SQLULEN>(19, shape.longest);
        array.decimalDigits = 9;
        break;
      case Kind::kZonedDateTime:
        // ODBC has no zoned timestamp type: the server reads the ISO text.
        array.sqlType = SQL_VARCHAR;
        array.columnSize = std::max<SQLULEN>(1, shape.longest);
        break;
      case Kind::kDouble:
        array.cType = SQL_C_DOUBLE;
        array.sqlType = SQL_DOUBLE;
        array.columnSize = 15;
        break;
      case Kind::kInteger:
        array.cType = SQL_C_SBIGINT;
        array.sqlType = SQL_BIGINT;
        array.columnSize = 19;
        break;
      // An all-NULL array keeps its type fields at their defaults, with 1-byte elements and every
      // indicator set to NULL.
      case Kind::kNull:
        break;
    }
    array.buffer.assign(taken * shape.elementBytes(), '\0');
    // Indicators start as NULL, and FillElement overwrites each one with the value's length, 0 for
    // fixed-width numbers, or NULL again.
    array.indicators.assign(taken, SQL_NULL_DATA);
    for (std::size_t k = 0; k < taken; ++k) {
      FillElement(array, shape.kind, k, ValueAt(rows[first + k], valueColumn[m]));
    }
  }
  return taken;
}

}  // namespace kestrel

#include "export/postgres_copy_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <kestrel/value_text.h>

#include "common/integer_text.h"

namespace kestrel {
namespace {

constexpr const char* kNull = "\\N";
// The earliest year PostgreSQL's timestamp holds: 4713 BC, Oracle's -4713.
constexpr std::int64_t kEarliestPgYear = -4713;



// 2014-12-31 23:59:59[.123456789][+08:00][ BC]: the fields as Oracle stores
// them (no calendar is converted: a date before 1582 keeps its day), all nine
// digits of a fraction (the server rounds to its microseconds).
bool AppendDateTime(std::string& out, const DateTime& t, bool zoned, std::string& why) {
  if (t.year < kEarliestPgYear) {
    why = "is dated " + std::to_string(-t.year) + " BC, before PostgreSQL's earliest (4713 BC)";
    return false;
  }
  AppendDateTimeFields(out, t.year < 0 ? -t.year : t.year, t.month, t.day, t.hour, t.minute,
                       t.second);
  if (t.nanosecond != 0) {
    out += '.';
    AppendZeroPadded(out, t.nanosecond, 9);
  }
  if (zoned) {
    // A region's fields are UTC; local time zone values are kept in the
    // database's time zone, taken as UTC here.
    const int offset = t.zone == DateTime::Zone::kOffset ? t.offsetMinutes : 0;
    out += offset < 0 ? '-' : '+';
    AppendZeroPadded(out, std::abs(offset) / 60, 2);
    out += ':';
    AppendZeroPadded(out, std::abs(offset) % 60, 2);
  }
  if (t.year < 0) out += " BC";
  return true;
}

void AppendBinaryNumber(std::string& out, double value, bool single) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
  } else {
    char text[40];
    const int n = std::snprintf(text, sizeof text, single ? "%.9g" : "%.17g", value);
    out.append(text, static_cast<std::size_t>(n));
  }
}

void AppendBytea(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\\\x";  // bytea's \x, its backslash escaped for COPY
  for (const std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

bool AppendText(std::string& out, std::string_view text, std::string& why) {
  if (text.find('\0') != std::string_view::npos) {
    why = "holds a NUL character, which PostgreSQL text cannot hold";
    return false;
  }
  AppendTsvText(out, text);
  return true;
}

// Appends the value's field; false (nothing appended, why set) when the
// column's type cannot hold it.
bool AppendField(std::string& out, const Value& value, PgType type, std::string& why) {
  switch (value.kind()) {
    case ValueKind::kNumber: {
      if (type == PgType::kBigint) {
        const Number number = value.number();
        std::int64_t whole = 0;
        if (!number.toInt64(whole)) {
          why = "is " + number.text() + ", not an integer a bigint column holds";
          return false;
        }
        out += std::to_string(whole);
        return true;
      }
      // Every digit as stored, plain or in E notation, as numeric reads it.
      AppendValueText(out, value, '.');
      return true;
    }
    case ValueKind::kText:
      return AppendText(out, value.text(), why);
    case ValueKind::kBytes:
      AppendBytea(out, value.bytes());
      return true;
    case ValueKind::kLob:
      // A LOB cut at a chunk gives the part that was read, as a data file does.
      if (value.lobIsText()) return AppendText(out, value.text(), why);
      AppendBytea(out, value.bytes());
      return true;
    case ValueKind::kDateTime:
      return AppendDateTime(out, value.dateTime(), type == PgType::kTimestampTz, why);
    case ValueKind::kYearToMonth: {
      const YearToMonth interval = value.yearToMonth();
      out += std::to_string(interval.years) + " years " + std::to_string(interval.months) +
             " months";
      return true;
    }
    case ValueKind::kDayToSecond: {
      const DayToSecond interval = value.dayToSecond();
      const char* sign = interval.negative ? "-" : "";
      out += sign + std::to_string(interval.days) + " days " + sign;
      AppendClockFields(out, interval.hours, interval.minutes, interval.seconds);
      out += '.';
      AppendZeroPadded(out, interval.nanoseconds, 9);
      return true;
    }
    case ValueKind::kBinaryFloat:
    case ValueKind::kBinaryDouble:
      AppendBinaryNumber(out, value.binaryNumber(), value.kind() == ValueKind::kBinaryFloat);
      return true;
    default:
      return false;  // NULL, undecodable, unsupported, lost: why stays empty
  }
}

}  // namespace

void AppendCopyRow(std::string& out, const std::vector<Value>& row,
                   const std::vector<PgColumn>& columns, std::vector<PgCellProblem>& problems) {
  std::string why;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += '\t';
    const Value* value = i < row.size() ? &row[i] : nullptr;
    if (value == nullptr || !HasDataText(*value)) {
      out += kNull;
      continue;
    }
    const std::size_t before = out.size();
    why.clear();
    if (!AppendField(out, *value, columns[i].type, why)) {
      out.resize(before);
      out += kNull;
      if (!why.empty()) problems.push_back({i, why});
    }
  }
  out += '\n';
}

}  // namespace kestrel

// The insert statement and the typed value it binds for each column value.
#include "export/insert_statement.h"

#include <cstdio>

#include <kestrel/value_text.h>

#include "common/integer_text.h"
#include "export/oracle_identifier.h"

namespace kestrel {
namespace {


DbDateTime DateTimeBind(const DateTime& t) {
  DbDateTime bound;
  std::string& text = bound.text;
  AppendDateTimeFields(text, t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.hasFraction) {
    // Microseconds when that is exact (the common case, and what most
    // servers keep), else every nanosecond digit.
    text += '.';
    if (t.nanosecond % 1000 == 0) {
      AppendZeroPadded(text, t.nanosecond / 1000, 6);
    } else {
      AppendZeroPadded(text, t.nanosecond, 9);
    }
  }
  if (t.zone == DateTime::Zone::kOffset || t.zone == DateTime::Zone::kRegion) {
    // A region's rules are not in the datafiles: its stored UTC time is bound at +00:00.
    const int offset = t.zone == DateTime::Zone::kOffset ? t.offsetMinutes : 0;
    text += offset < 0 ? '-' : '+';
    AppendZeroPadded(text, (offset < 0 ? -offset : offset) / 60, 2);
    text += ':';
    AppendZeroPadded(text, (offset < 0 ? -offset : offset) % 60, 2);
    bound.withZone = true;
  }
  return bound;
}

DbBytes BytesBind(std::span<const std::uint8_t> bytes) {
  return DbBytes{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

std::string BindExpression(std::size_t i) { return ":p" + std::to_string(i); }

std::string InsertStatement(std::string_view tableCaption,
                            const std::vector<Trdsyscolumns>& columns) {
  std::string names;
  std::string binds;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      names += ',';
      binds += ',';
    }
    names += QuoteUpperIdentifier(columns[i].name);
    binds += BindExpression(i);
  }
  return " insert into " + QuoteUpperIdentifier(tableCaption) + "(" + names + ") values (" + binds +
         ")";
}

ValueLoss LossOf(const Value& value) {
  switch (value.kind()) {
    case ValueKind::kUndecodable:
      return ValueLoss::kUndecodable;
    case ValueKind::kLost:
      return ValueLoss::kLost;
    case ValueKind::kYearToMonth: {
      // Years and months of opposite signs: no interval.
      const YearToMonth interval = value.yearToMonth();
      const bool mixed = (interval.years < 0 && interval.months > 0) ||
                         (interval.years > 0 && interval.months < 0);
      return mixed ? ValueLoss::kUndecodable : ValueLoss::kNone;
    }
    case ValueKind::kLob:
      if (value.lobState() == LobState::kOutOfRow) return ValueLoss::kLobOutOfRow;
      if (value.lobState() == LobState::kCut) return ValueLoss::kLobCut;
      return ValueLoss::kNone;
    default:
      return ValueLoss::kNone;
  }
}

DbValue BindValue(const Value& value) {
  switch (value.kind()) {
    case ValueKind::kNull:
    case ValueKind::kUndecodable:
    case ValueKind::kUnsupported:
    case ValueKind::kLost:
      return DbValue();
    case ValueKind::kText:
      return DbValue(std::string(value.text()));
    case ValueKind::kNumber: {
      // NUMBER holds up to 40 digits, a double 15 to 17: an integer that
      // fits binds as one, any other number as its exact decimal text.
      const Number number = value.number();
      std::int64_t integer = 0;
      if (number.toInt64(integer)) return DbValue(integer);
      return DbValue(DbDecimal{number.text()});
    }
    case ValueKind::kBytes:
      return DbValue(BytesBind(value.bytes()));
    case ValueKind::kDateTime:
      return DbValue(DateTimeBind(value.dateTime()));
    case ValueKind::kYearToMonth:
      if (LossOf(value) != ValueLoss::kNone) return DbValue();
      return DbValue(ValueText(value));
    case ValueKind::kDayToSecond:
      return DbValue(ValueText(value));
    case ValueKind::kBinaryFloat:
    case ValueKind::kBinaryDouble:
      return DbValue(value.binaryNumber());
    case ValueKind::kLob:
      // A value cut at a chunk binds the part that was read.
      if (value.lobState() == LobState::kOutOfRow) return DbValue();
      if (value.lobIsText()) return DbValue(std::string(value.text()));
      return DbValue(BytesBind(value.bytes()));
  }
  return DbValue();
}

}  // namespace kestrel

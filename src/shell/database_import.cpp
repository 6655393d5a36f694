// The insert statement, the cell values it binds and the row insert.
#include "shell/database_import.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/trim.h"
#include "common/locale_decimal_point.h"
#include "export/oracle_identifier.h"
#include "export/table_script.h"

namespace kestrel {
namespace {

constexpr std::string_view kNullMarker = "<NULL>";
constexpr std::string_view kUnsupportedMarker = "type not support";
constexpr std::string_view kBadValueMarker = "<bad value";

// A decimal number (optional sign, digits with one decimal separator,
// optional exponent), blanks around it allowed. The text is returned with a
// point as decimal separator in *normal, its significant digits in *digits.
bool ParseDecimal(std::string_view cell, char decimalSeparator, double* value,
                  std::string* normal, int* digits) {
  const std::string_view text = TrimControls(cell);
  normal->clear();
  *digits = 0;
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
    if (text[k] == '-') *normal += '-';
    ++k;
  }
  bool anyDigit = false;
  bool leading = true;
  bool separatorSeen = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (c != '0') leading = false;
      if (!leading) ++*digits;
      *normal += c;
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      *normal += '.';
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (k < text.size() && (text[k] == 'E' || text[k] == 'e')) {
    *normal += 'E';
    ++k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) *normal += text[k++];
    const std::size_t exponentStart = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') *normal += text[k++];
    if (k == exponentStart) return false;
  }
  if (k != text.size()) return false;
  const char* begin = normal->data();
  const char* end = begin + normal->size();
  const auto [ptr, error] = std::from_chars(begin, end, *value);
  // Out of range for a double: the text still says which number it is.
  if (error == std::errc::result_out_of_range) *value = std::numeric_limits<double>::quiet_NaN();
  else if (error != std::errc() || ptr != end) return false;
  return true;
}

std::optional<double> SpecialFloat(std::string_view cell) {
  const std::string_view text = TrimControls(cell);
  if (text == "INF") return std::numeric_limits<double>::infinity();
  if (text == "-INF") return -std::numeric_limits<double>::infinity();
  if (text == "NAN") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

}  // namespace

bool IsBadValueCell(std::string_view cell) { return cell.starts_with(kBadValueMarker); }

std::string BindExpression(std::int32_t typeNo, std::size_t i) {
  const std::string p = ":p" + std::to_string(i);
  switch (typeNo) {
    case 12: return "to_date(" + p + ",'yyyy-mm-dd HH24:mi:ss')";
    case 23:
    case 24: return "hextoraw(" + p + ")";
    case 180:
    case 231: return "to_timestamp(" + p + ",'yyyy-mm-dd HH24:mi:ss.ff')";
    case 181: return "to_timestamp_tz(" + p + ",'yyyy-mm-dd HH24:mi:ss.ff TZH:TZM')";
    default: return p;
  }
}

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
    binds += BindExpression(columns[i].typeNo, i);
  }
  return " insert into " + QuoteUpperIdentifier(tableCaption) + "(" + names + ") values (" + binds +
         ")";
}

Result<DbValue> CellValue(std::int32_t typeNo, std::string_view cell, char decimalSeparator) {
  if (cell == kNullMarker || cell.starts_with(kUnsupportedMarker) || IsBadValueCell(cell)) {
    return DbValue();
  }
  double number = 0;
  std::string normal;
  int digits = 0;
  switch (typeNo) {
    case 1: case 8: case 9: case 96:  // character and LONG
    case 12: case 23: case 24:        // DATE, RAW, LONG RAW (converted by the statement)
    case 180: case 181: case 231:     // timestamps (converted by the statement)
    case 182: case 183:               // intervals
      return DbValue(std::string(cell));
    case 2:
      if (!ParseDecimal(cell, decimalSeparator, &number, &normal, &digits)) {
        return DbValue(std::int64_t{0});
      }
      // NUMBER holds up to 40 digits, a double 15 to 17: the exact text goes
      // to the session, which binds it without losing a digit.
      return DbValue(DbDecimal{std::move(normal)});
    case 100:
    case 101:
      if (auto special = SpecialFloat(cell)) return DbValue(*special);
      if (!ParseDecimal(cell, decimalSeparator, &number, &normal, &digits) ||
          std::isnan(number)) {
        return Status(StatusCode::kInvalidArgument,
                      "'" + std::string(cell) + "' is not a valid floating point value");
      }
      return DbValue(number);
    default:  // LOBs, BFILE, TIME and types without a listed conversion
      return DbValue();
  }
}

void CreateTargetTable(Workspace& ws) {
  DatabaseSession& query = *ws.session;
  query.close();
  query.clearSql();
  query.addSqlLine(ws.tableScript);
  if (Status status = query.execute(); !status.ok()) {
    ws.log.write("create table not done (an existing table is kept): " + status.message());
  }
}

void PrepareInsert(Workspace& ws, const MainFormModel& form) {
  DatabaseSession& query = *ws.session;
  query.close();
  query.clearSql();
  query.addSqlLine(InsertStatement(form.Label8, ws.columns));
}

namespace {

// Fills *row with the values of grid row r's cells; false with the
// conversion error of the first cell that has none.
bool ConvertGridRow(const Workspace& ws, const MainFormModel& form, int r, GridRowValues* row,
                    std::string* conversionError) {
  const char separator = LocaleDecimalPoint();
  row->gridRow = r;
  row->values.clear();
  row->badValueColumns.clear();
  row->values.reserve(ws.columns.size());
  for (std::size_t i = 0; i < ws.columns.size(); ++i) {
    const std::string& cell = form.StringGrid1.Cell(static_cast<int>(i) + 1, r);
    // The stored bytes were malformed: the row goes in with this cell NULL.
    if (IsBadValueCell(cell)) row->badValueColumns.push_back(i);
    Result<DbValue> value = CellValue(ws.columns[i].typeNo, cell, separator);
    if (!value.ok()) {
      if (conversionError != nullptr) *conversionError = value.status().message();
      return false;
    }
    row->values.push_back(std::move(value.value()));
  }
  return true;
}

void LogBadValues(Workspace& ws, const MainFormModel& form, const GridRowValues& row) {
  for (std::size_t i : row.badValueColumns) {
    ws.log.write("bad value bound as NULL: table " + form.Label8 + ", grid row " +
                 std::to_string(row.gridRow) + ", column " + ws.columns[i].name + ": " +
                 form.StringGrid1.Cell(static_cast<int>(i) + 1, row.gridRow));
  }
}

void LogInserted(Workspace& ws, const MainFormModel& form, int r) {
  if (form.logdetail) ws.log.write(std::to_string(form.Gauge) + ":" + std::to_string(r));
}

// Executes the insert for one row on its own (committed as it executes).
bool InsertRowValues(Workspace& ws, const MainFormModel& form, const GridRowValues& row) {
  DatabaseSession& query = *ws.session;
  LogBadValues(ws, form, row);
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    query.setParameter("p" + std::to_string(i), row.values[i]);
  }
  const Status status = query.execute();
  if (status.ok()) {
    LogInserted(ws, form, row.gridRow);
    return true;
  }
  const std::string statement = query.sqlText();
  query.close();
  query.clearSql();
  query.addSqlLine(statement.substr(0, statement.size() - 1));
  ws.log.write(ws.text(Msg::kInsertRowError) + query.sqlText() + "|" +
               std::to_string(row.gridRow));
  ws.log.write("insert row " + std::to_string(row.gridRow) + ": " + status.message());
  return false;
}

}  // namespace

InsertResult InsertGridRow(Workspace& ws, const MainFormModel& form, int r,
                           std::string* conversionError) {
  GridRowValues row;
  if (!ConvertGridRow(ws, form, r, &row, conversionError)) {
    LogBadValues(ws, form, row);
    return InsertResult::kConversionError;
  }
  return InsertRowValues(ws, form, row) ? InsertResult::kInserted : InsertResult::kFailed;
}

PageInsert::PageInsert(Workspace& ws, const MainFormModel& form) : ws_(ws), form_(form) {
  for (std::size_t i = 0; i < ws.columns.size(); ++i) names_.push_back("p" + std::to_string(i));
}

bool PageInsert::add(int r, std::string* conversionError) {
  GridRowValues& row = rows_.emplace_back();
  if (ConvertGridRow(ws_, form_, r, &row, conversionError)) return true;
  GridRowValues refused = std::move(row);
  rows_.pop_back();
  flush();
  LogBadValues(ws_, form_, refused);
  return false;
}

void PageInsert::flush() {
  if (rows_.empty()) return;
  std::vector<std::vector<DbValue>> values;
  values.reserve(rows_.size());
  for (GridRowValues& row : rows_) values.push_back(std::move(row.values));
  if (ws_.session->executeBatch(names_, values).ok()) {
    for (const GridRowValues& row : rows_) {
      LogBadValues(ws_, form_, row);
      LogInserted(ws_, form_, row.gridRow);
    }
    inserted_ += static_cast<std::int64_t>(rows_.size());
  } else {
    // Nothing of the batch remains: each row again on its own, so only the
    // rows that fail by themselves are lost, each logged.
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      rows_[k].values = std::move(values[k]);
      if (InsertRowValues(ws_, form_, rows_[k])) {
        ++inserted_;
      } else {
        ++failed_;
      }
    }
  }
  rows_.clear();
}

}  // namespace kestrel

// The CREATE TABLE text of both forms.
#include "export/table_script.h"

#include "dictionary/oracle_types.h"
#include "export/oracle_identifier.h"

namespace kestrel {
namespace {

constexpr std::int32_t kNationalCharsetForm = 2;
constexpr const char* kLineEnd = "\r\n";

// Character count of a national-character column: the byte length halved,
// halves rounded to the even neighbour (5 gives 2, 7 gives 4).
std::int32_t NationalChars(std::int32_t length) {
  std::int32_t chars = length / 2;
  if (length % 2 != 0 && chars % 2 != 0) chars += length > 0 ? 1 : -1;
  return chars;
}

// A datetime precision COL$ holds (0 to 9), or the type's default when it
// holds none or one out of range: a script never says TIMESTAMP(-10).
std::string DatetimeDigits(std::int32_t stored, int defaultDigits) {
  constexpr std::int32_t kMostDigits = 9;
  return std::to_string(stored >= 0 && stored <= kMostDigits ? stored : defaultDigits);
}
// Oracle's defaults: 6 fractional-second digits, 2 leading interval digits.
constexpr int kDefaultFractionDigits = 6;
constexpr int kDefaultLeadingDigits = 2;

// Type text without the file form's " null" (the script form adds its own
// differences: VARCHAR2's trailing blank and "number(" without a blank).
std::optional<std::string> TypeWords(const Trdsyscolumns& c, ScriptForm form) {
  const bool national = c.charsetForm == kNationalCharsetForm;
  const bool file = form == ScriptForm::kFile;
  const std::string L = std::to_string(c.length);
  const std::string C = std::to_string(NationalChars(c.length));
  const std::string P = std::to_string(c.precisionNo);
  const std::string S = std::to_string(c.scale);
  // Datetime and interval precisions.
  const std::string F = DatetimeDigits(c.scale, kDefaultFractionDigits);
  const std::string Lead = DatetimeDigits(c.precisionNo, kDefaultLeadingDigits);
  switch (c.typeNo) {
    case oracle_type::kVarchar2:
      if (national) return " NVARCHAR2(" + C + ")";
      return " VARCHAR2(" + L + (file ? ")" : ") ");
    case oracle_type::kNumber: {
      const bool hasPrecision = c.precisionNo != kMissingNumber;
      const bool hasScale = c.scale != kMissingNumber;
      if (!hasScale) return hasPrecision ? " float" : " number";
      if (!hasPrecision) return " integer";
      return (file ? " number (" : " number(") + P + "," + S + ")";
    }
    case oracle_type::kLong:
      return " long";
    case oracle_type::kVarchar:
      return national ? " NCHAR VARYING(" + C + ")" : " VARCHAR(" + L + ")";
    case oracle_type::kDate:
      return " date";
    case oracle_type::kRaw:
      return " raw(" + L + ")";
    case oracle_type::kLongRaw:
      return " long raw";
    case oracle_type::kRowid:
      return " rowid";
    case oracle_type::kChar:
      return national ? " NCHAR(" + C + ")" : " CHAR(" + L + ")";
    case oracle_type::kBinaryFloat:
      return " BINARY_FLOAT";
    case oracle_type::kBinaryDouble:
      return " BINARY_DOUBLE";
    case oracle_type::kClob:
      return national ? " NCLOB" : " CLOB";
    case oracle_type::kBlob:
      return " BLOB";
    case oracle_type::kBfile:
      return " BFILE";
    case oracle_type::kCfile:
      return " CFILE";
    case oracle_type::kTime:
      return " TIME(" + F + ")";
    case oracle_type::kTimeTz:
      return " TIME(" + F + ") WITH TIME ZONE";
    case oracle_type::kTimestamp:
      return " TIMESTAMP(" + F + ")";
    case oracle_type::kTimestampTz:
      return " TIMESTAMP(" + F + ") WITH TIME ZONE";
    case oracle_type::kIntervalYearToMonth:
      return " INTERVAL YEAR(" + Lead + ") TO MONTH";
    case oracle_type::kIntervalDayToSecond:
      return " INTERVAL DAY(" + Lead + ") TO SECOND(" + F + ")";
    case oracle_type::kUrowid:
      return " UROWID";
    case oracle_type::kTimestampLtz:
      return " TIMESTAMP(" + F + ") WITH LOCAL TIME ZONE";
    default:
      return std::nullopt;
  }
}

// Type text of a column, with the VARCHAR2(4000) stand-in for unlisted types.
std::string TypeTextOrStandIn(const Trdsyscolumns& column, ScriptForm form, ScriptNotes* notes) {
  if (auto text = ColumnTypeText(column, form)) return *text;
  if (notes != nullptr) {
    notes->unknownTypes.push_back(column.name + " (type " + std::to_string(column.typeNo) + ")");
  }
  Trdsyscolumns standIn;
  standIn.typeNo = oracle_type::kVarchar2;
  standIn.length = 4000;
  return *ColumnTypeText(standIn, form);
}

// The name as the form writes it (quoted in the script form, quoted when it
// is no plain identifier in the file form), noted when a byte was replaced.
std::string Named(std::string_view name, ScriptForm form, ScriptNotes* notes) {
  bool replaced = false;
  std::string written = form == ScriptForm::kFile ? FileFormIdentifier(name, &replaced)
                                                  : QuoteIdentifier(name, &replaced);
  if (replaced && notes != nullptr) notes->replacedNames.emplace_back(name);
  return written;
}

}  // namespace

std::optional<std::string> ColumnTypeText(const Trdsyscolumns& column, ScriptForm form) {
  std::optional<std::string> words = TypeWords(column, form);
  if (words && form == ScriptForm::kFile) *words += " null";
  return words;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string TableScript(std::string_view tableName, const std::vector<Trdsyscolumns>& columns,
                        ScriptForm form, ScriptNotes* notes) {
  std::string out;
  if (form == ScriptForm::kFile) {
    out = "create table " + Named(tableName, form, notes) + "( " + kLineEnd;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      out += Named(columns[i].name, form, notes) + TypeTextOrStandIn(columns[i], form, notes);
      if (i + 1 < columns.size()) out += ",";
      out += kLineEnd;
    }
    out += std::string(")") + kLineEnd;
    return out;
  }
  out = "CREATE TABLE " + Named(tableName, form, notes) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out += Named(columns[i].name, form, notes) + TypeTextOrStandIn(columns[i], form, notes);
    if (i + 1 < columns.size()) out += ", ";
  }
  out += ")";
  return UpperAscii(std::move(out));
}

void LogScriptNotes(const EventLog& log, const ScriptNotes& notes) {
  for (const std::string& name : notes.replacedNames) {
    log.write("table script: name \"" + name +
              "\" is empty or holds a double quote, NUL or line break; written with '_'");
  }
  for (const std::string& column : notes.unknownTypes) {
    log.write("table script: column " + column + " has no Oracle type text; written as " +
              "VARCHAR2(4000)");
  }
}

}  // namespace kestrel

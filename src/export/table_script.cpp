// The CREATE TABLE text of both forms.
#include "export/table_script.h"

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

// Type text without the file form's " null" (the script form adds its own
// differences: VARCHAR2's trailing blank and "number(" without a blank).
std::optional<std::string> TypeWords(const Trdsyscolumns& c, ScriptForm form) {
  const bool national = c.charsetForm == kNationalCharsetForm;
  const bool file = form == ScriptForm::kFile;
  const std::string L = std::to_string(c.length);
  const std::string C = std::to_string(NationalChars(c.length));
  const std::string P = std::to_string(c.precisionNo);
  const std::string S = std::to_string(c.scale);
  switch (c.typeNo) {
    case 1:
      if (national) return " NVARCHAR2(" + C + ")";
      return " VARCHAR2(" + L + (file ? ")" : ") ");
    case 2: {
      const bool hasPrecision = c.precisionNo != kMissingNumber;
      const bool hasScale = c.scale != kMissingNumber;
      if (!hasScale) return hasPrecision ? " float" : " number";
      if (!hasPrecision) return " integer";
      return (file ? " number (" : " number(") + P + "," + S + ")";
    }
    case 8:
      return " long";
    case 9:
      return national ? " NCHAR VARYING(" + C + ")" : " VARCHAR(" + L + ")";
    case 12:
      return " date";
    case 23:
      return " raw(" + L + ")";
    case 24:
      return " long raw";
    case 69:
      return " rowid";
    case 96:
      return national ? " NCHAR(" + C + ")" : " CHAR(" + L + ")";
    case 100:
      return " BINARY_FLOAT";
    case 101:
      return " BINARY_DOUBLE";
    case 112:
      return national ? " NCLOB" : " CLOB";
    case 113:
      return " BLOB";
    case 114:
      return " BFILE";
    case 115:
      return " CFILE";
    case 178:
      return " TIME(" + S + ")";
    case 179:
      return " TIME(" + S + ") WITH TIME ZONE";
    case 180:
      return " TIMESTAMP(" + S + ")";
    case 181:
      return " TIMESTAMP(" + S + ") WITH TIME ZONE";
    case 182:
      return " INTERVAL YEAR(" + P + ") TO MONTH";
    case 183:
      return " INTERVAL DAY(" + P + ") TO SECOND(" + S + ")";
    case 208:
      return " UROWID";
    case 231:
      return " TIMESTAMP(" + S + ") WITH LOCAL TIME ZONE";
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
  standIn.typeNo = 1;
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

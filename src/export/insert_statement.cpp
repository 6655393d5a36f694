// The insert statement and the values it binds for each cell.
#include "export/insert_statement.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/hex_text.h"
#include "common/trim.h"
#include "export/oracle_identifier.h"
#include "export/table_script.h"
#include "rows/value_markers.h"

namespace kestrel {
namespace {

constexpr std::string_view kNullMarker = "<NULL>";
constexpr std::string_view kUnsupportedMarker = "type not support";
constexpr std::string_view kBadValueMarker = "<bad value";

// A decimal number (optional sign, digits with one decimal separator,
// optional exponent), blanks around it allowed. The text is returned with a
// point as decimal separator in *normal, its significant digits in *digits.
bool ParseDecimal(std::string_view cell, char decimalSeparator, double* value, std::string* normal,
                  int* digits) {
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
  if (error == std::errc::result_out_of_range)
    *value = std::numeric_limits<double>::quiet_NaN();
  else if (error != std::errc() || ptr != end)
    return false;
  return true;
}

std::optional<double> SpecialFloat(std::string_view cell) {
  const std::string_view text = TrimControls(cell);
  if (text == "INF") return std::numeric_limits<double>::infinity();
  if (text == "-INF") return -std::numeric_limits<double>::infinity();
  if (text == "NAN") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

// A BLOB's cell: its bytes as upper-case (or any-case) hexadecimal pairs;
// none when the text is no such hexadecimal.
std::optional<DbBytes> HexBytes(std::string_view cell) {
  if (cell.size() % 2 != 0) return std::nullopt;
  DbBytes bytes;
  bytes.bytes.reserve(cell.size() / 2);
  for (std::size_t k = 0; k < cell.size(); k += 2) {
    const int high = HexDigitValue(cell[k]);
    const int low = HexDigitValue(cell[k + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

bool IsBadValueCell(std::string_view cell) { return cell.starts_with(kBadValueMarker); }

bool IsLobOutOfRowCell(std::string_view cell) { return cell == kLobOutOfRowText; }

bool IsLobCutCell(std::string_view cell) { return cell.ends_with(kLobCutText); }

std::string BindExpression(std::int32_t typeNo, std::size_t i) {
  const std::string p = ":p" + std::to_string(i);
  switch (typeNo) {
    case 12:
      return "to_date(" + p + ",'yyyy-mm-dd HH24:mi:ss')";
    case 23:
    case 24:
      return "hextoraw(" + p + ")";
    case 180:
    case 231:
      return "to_timestamp(" + p + ",'yyyy-mm-dd HH24:mi:ss.ff')";
    case 181:
      return "to_timestamp_tz(" + p + ",'yyyy-mm-dd HH24:mi:ss.ff TZH:TZM')";
    default:
      return p;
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
  if (cell == kNullMarker || cell.starts_with(kUnsupportedMarker) || IsBadValueCell(cell) ||
      IsLobOutOfRowCell(cell)) {
    return DbValue();
  }
  double number = 0;
  std::string normal;
  int digits = 0;
  switch (typeNo) {
    case 1:
    case 8:
    case 9:
    case 96:  // character and LONG
    case 12:
    case 23:
    case 24:  // DATE, RAW, LONG RAW (converted by the statement)
    case 180:
    case 181:
    case 231:  // timestamps (converted by the statement)
    case 182:
    case 183:  // intervals
    case 112:  // CLOB, NCLOB
      if (IsLobCutCell(cell)) cell.remove_suffix(kLobCutText.size());
      return DbValue(std::string(cell));
    case 113:  // BLOB: the hexadecimal the decoder shows, as bytes
      if (IsLobCutCell(cell)) cell.remove_suffix(kLobCutText.size());
      if (std::optional<DbBytes> bytes = HexBytes(cell)) return DbValue(std::move(*bytes));
      return DbValue();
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
      if (!ParseDecimal(cell, decimalSeparator, &number, &normal, &digits) || std::isnan(number)) {
        return Status(StatusCode::kInvalidArgument,
                      "'" + std::string(cell) + "' is not a valid floating point value");
      }
      return DbValue(number);
    default:  // BFILE, TIME and types without a listed conversion
      return DbValue();
  }
}

}  // namespace kestrel

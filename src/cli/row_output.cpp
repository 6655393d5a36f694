#include "cli/row_output.h"

namespace kestrel::cli {
namespace {

std::string TsvField(const std::string& text) {
  std::string field;
  field.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\\':
        field += "\\\\";
        break;
      default:
        field += c;
    }
  }
  return field;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

}  // namespace

std::string FormatLine(const std::vector<std::string>& fields, RowFormat format) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += format == RowFormat::kCsv ? ',' : '\t';
    line += format == RowFormat::kCsv ? CsvField(fields[i]) : TsvField(fields[i]);
  }
  line += format == RowFormat::kCsv ? "\r\n" : "\n";
  return line;
}

std::vector<std::string> GridLine(const StringGrid& grid, int row) {
  std::vector<std::string> fields;
  for (int col = 1; col < grid.ColCount(); ++col) fields.push_back(grid.Cell(col, row));
  return fields;
}

void WritePageRows(const StringGrid& grid, RowFormat format, std::FILE* out) {
  // The grid keeps one empty row after the data rows.
  for (int row = 1; row <= grid.RowCount() - 2; ++row) {
    const std::string line = FormatLine(GridLine(grid, row), format);
    std::fwrite(line.data(), 1, line.size(), out);
  }
}

}  // namespace kestrel::cli

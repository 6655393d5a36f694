#include "cli/row_output.h"

namespace kestrel::cli {
namespace {

// True when text holds none of the bytes that need escaping or quoting.
// (A loop over the bytes: find_first_of looks up every byte of text in the
// set one by one, which was most of the cost of writing a table.)
template <char... kSpecial>
bool Plain(const std::string& text) {
  for (char c : text) {
    if (((c == kSpecial) || ...)) return false;
  }
  return true;
}

void AppendTsvField(std::string& field, const std::string& text) {
  if (Plain<'\t', '\n', '\r', '\\'>(text)) {
    field += text;
    return;
  }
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
}

void AppendCsvField(std::string& field, const std::string& text) {
  if (Plain<',', '"', '\r', '\n'>(text)) {
    field += text;
    return;
  }
  // Quoted, each double quote doubled; the stretches between quotes are
  // copied whole.
  field += '"';
  std::size_t from = 0;
  for (std::size_t quote = text.find('"'); quote != std::string::npos;
       quote = text.find('"', from)) {
    field.append(text, from, quote + 1 - from);
    field += '"';
    from = quote + 1;
  }
  field.append(text, from, std::string::npos);
  field += '"';
}

}  // namespace

std::string FormatLine(const std::vector<std::string>& fields, RowFormat format) {
  std::string line;
  AppendFormattedLine(line, fields, format);
  return line;
}

void AppendFormattedLine(std::string& out, const std::vector<std::string>& fields,
                         RowFormat format) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += format == RowFormat::kCsv ? ',' : '\t';
    if (format == RowFormat::kCsv) {
      AppendCsvField(out, fields[i]);
    } else {
      AppendTsvField(out, fields[i]);
    }
  }
  out += format == RowFormat::kCsv ? "\r\n" : "\n";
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

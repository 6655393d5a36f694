/*
 * Formats string fields and decoded rows as TSV or CSV lines, with CRLF after CSV lines and LF
 * after TSV lines. The Append forms write into a caller's buffer, so many lines can build up in
 * one string.
 */
#include "cli/row_output.h"

#include <kestrel/value_text.h>

namespace kestrel::cli {
std::string FormatLine(const std::vector<std::string>& fields, RowFormat format) {
  std::string line;
  AppendFormattedLine(line, fields, format);
  return line;
}

void AppendFormattedLine(std::string& out, const std::vector<std::string>& fields,
                         RowFormat format) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The separator goes before every field but the first; an empty field list yields only the
    // line end.
    if (i > 0) out += format == RowFormat::kCsv ? ',' : '\t';
    if (format == RowFormat::kCsv) {
      AppendCsvText(out, fields[i]);
    } else {
      AppendTsvText(out, fields[i]);
    }
  }
  out += format == RowFormat::kCsv ? "\r\n" : "\n";
}

void AppendRowLine(std::string& out, const DecodedRow& row, RowFormat format,
                   char decimalSeparator) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (format == RowFormat::kCsv) {
      if (i > 0) out += ',';
      AppendCsvField(out, row[i]);
    } else {
      if (i > 0) out += '\t';
      // The display text goes straight into the line; the rare text with a
      // tab, line break or backslash is taken back out and escaped.
      const std::size_t start = out.size();
      AppendValueText(out, row[i], decimalSeparator);
      // Only the text just appended, from start on, is checked, so earlier fields in out are
      // untouched.
      if (!IsPlainTsvText(std::string_view(out).substr(start))) {
        const std::string text = out.substr(start);
        out.resize(start);
        AppendTsvText(out, text);
      }
    }
  }
  out += format == RowFormat::kCsv ? "\r\n" : "\n";
}

void AppendDataLine(std::string& out, const DecodedRow& row, RowFormat format) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += format == RowFormat::kCsv ? ',' : '\t';
    if (format == RowFormat::kCsv) {
      AppendCsvField(out, row[i]);
    } else {
      AppendTsvField(out, row[i]);
    }
  }
  out += format == RowFormat::kCsv ? "\r\n" : "\n";
}

std::vector<std::string> GridLine(const StringGrid& grid, int row) {
  std::vector<std::string> fields;
  // Starts at column 1, leaving out the row-number column.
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

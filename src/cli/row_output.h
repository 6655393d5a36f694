// Writing rows as text: tab-separated (tab, line breaks and backslash
// escaped as \t \n \r \\) or CSV after RFC 4180 (quoted where needed, CRLF).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/string_grid.h"
#include "rows/decoded_row.h"

namespace kestrel::cli {

enum class RowFormat { kTsv, kCsv };

// One output line of the given fields, line end included.
std::string FormatLine(const std::vector<std::string>& fields, RowFormat format);
// The same, appended to out.
void AppendFormattedLine(std::string& out, const std::vector<std::string>& fields,
                         RowFormat format);

// One line of a row as `rows` writes it: TSV with each value's display text
// (what the grid shows, "<NULL>" for NULL); CSV with data fields (a NULL is
// an empty unquoted field, a text always itself).
void AppendRowLine(std::string& out, const DecodedRow& row, RowFormat format,
                   char decimalSeparator);

// One line of a row as a data file holds it (unload): data fields in both
// formats, a NULL an empty field.
void AppendDataLine(std::string& out, const DecodedRow& row, RowFormat format);

// The header (row 0) or data row of the grid, without the row-number column 0.
std::vector<std::string> GridLine(const StringGrid& grid, int row);

// Writes the data rows of the grid's page (rows 1 .. RowCount - 2).
void WritePageRows(const StringGrid& grid, RowFormat format, std::FILE* out);

}  // namespace kestrel::cli

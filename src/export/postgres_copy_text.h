// Rows as the text format of PostgreSQL's COPY ... FROM STDIN: fields split by
// tabs, rows ended by a line feed, NULL as \N, and tab, line feed, carriage
// return and backslash escaped. The text format is chosen over the binary one:
// the server parses numeric and timestamp text about as fast as their binary
// forms, and the text of an exact NUMBER is its digits as stored, with no
// conversion of our own to get wrong (numeric's binary form is base 10000).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/value.h>

#include "export/postgres_table.h"

namespace kestrel {

// A cell written as NULL because PostgreSQL cannot hold its value.
struct PgCellProblem {
  std::size_t column = 0;  // index into the row
  std::string why;         // "holds a NUL character, which PostgreSQL text cannot hold"
};

// Appends one row (one value per column, in column order) and its line feed
// to out. A value the column's PostgreSQL type cannot hold (a NUL in text, a
// date before 4713 BC, an integer past bigint) goes in as NULL and is added
// to problems. A value the read could not give (undecodable, lost, a LOB not
// read) goes in as NULL too; the read's report counts those.
void AppendCopyRow(std::string& out, const std::vector<Value>& row,
                   const std::vector<PgColumn>& columns, std::vector<PgCellProblem>& problems);

}  // namespace kestrel

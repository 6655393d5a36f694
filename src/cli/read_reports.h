// The completeness reports of a command's table reads, as the CLI gives them:
// one line each on stderr, all of them as JSON with --report FILE, and the
// exit status they call for.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "rows/read_report.h"

namespace kestrel::cli {

// Adds --report FILE to a table command's options.
void AddReportOption(ArgSyntax& syntax);

// Prints a line on stderr for every table read of the command (the finished
// reads from finished[from] on, then ongoing, a read that stopped before its
// list's end, when given), writes them as a JSON array to --report FILE when
// given, and returns exitCode, or 1 when it was 0 but a table's read lost
// blocks or the report file could not be written. Dictionary reads are left
// out; a table read twice in a row is reported once, by its last read.
int FinishWithReports(const std::vector<ReadReport>& finished, const ReadReport* ongoing,
                      const Args& args, int exitCode, std::size_t from = 0);

}  // namespace kestrel::cli

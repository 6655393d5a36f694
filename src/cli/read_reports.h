// The completeness reports of a command's table reads, as the CLI gives them:
// one line each on stderr, all of them as JSON with --report FILE, and the
// exit status they call for.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "shell/workspace.h"

namespace kestrel::cli {

// Adds --report FILE to a table command's options.
void AddReportOption(ArgSpec& spec);

// Prints a line on stderr for every table read of the command (and a warning
// for each dictionary table that lost blocks), writes them as a JSON array to
// --report FILE when given, and returns exitCode, or 1 when it was 0 but a
// table's read lost blocks or the report file could not be written. Only the
// reads from finishedReports[from] on count; a table read twice in a row (the
// view, then an export's re-read) is reported once, by its last read. A read
// still going (rows without --all) is reported as far as it got.
int FinishWithReports(const Workspace& ws, const Args& args, int exitCode, std::size_t from = 0);

// The same over reads kept elsewhere: the finished reads from finished[from]
// on, then ongoing when it is given.
int FinishWithReports(const std::vector<ReadReport>& finished, const ReadReport* ongoing,
                      const Args& args, int exitCode, std::size_t from = 0);

// Prints a warning for each dictionary table whose read lost blocks.
void WarnDictionaryLosses(const Workspace& ws);

}  // namespace kestrel::cli

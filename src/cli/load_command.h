// kestrel-cli load USER.TABLE --db SERVER: the table's rows inserted into a
// database; the options load-all shares with it.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "cli/connect_answer.h"
#include "cli/table_selection.h"

namespace kestrel::cli {

// The options of load-all: the database options, USER.TABLE|--obj N, --db,
// --db-user, --password-file, --filter-col, --filter, --filter-date,
// --skip-empty, --log-detail, --report; load takes --jobs too.
ArgSyntax LoadAllArgSyntax();
ArgSyntax LoadArgSyntax();

// The lines of the usage text that explain the connection options.
extern const char* const kConnectionUsage;

// What load and load-all read from their options before anything runs: the
// table and the connection's answers (the filter and flags are read later).
struct LoadRequest {
  TableTarget target;
  ConnectAnswer connect;
};

// Reads the request and checks that --filter-col is a whole number; on wrong
// options prints why (and usage, then the connection options) and sets
// exitStatus.
std::optional<LoadRequest> ReadLoadRequest(const Args& args, const char* usage, int& exitStatus);

// Inserts the table's rows into SERVER and prints "USER.TABLE: N rows
// inserted, F failed, S left out by the filter". Exit 1 when the connection
// failed, the export stopped early or any row could not be inserted (those
// rows are in the event log); 2 for wrong usage.
int RunLoad(const Args& args);

}  // namespace kestrel::cli

// kestrel-cli load USER.TABLE --db SERVER: the table's rows inserted into a
// database; the options load-all shares with it.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "cli/connect_answer.h"
#include "cli/table_selection.h"
#include "export/load_target.h"

namespace kestrel::cli {

// The options of load-all: the database options, USER.TABLE|--obj N, --db,
// --db-user, --password-file, --filter-col, --filter, --filter-date,
// --skip-empty, --log-detail, --if-exists, --report; load takes --jobs too.
ArgSyntax LoadAllArgSyntax();
ArgSyntax LoadArgSyntax();

// The lines of the usage text that explain the connection options.
extern const char* const kConnectionUsage;

// What load and load-all read from their options before anything runs: the
// table and the connection's answers (the filter and flags are read later).
struct LoadRequest {
  TableTarget target;
  ConnectAnswer connect;
  IfRowsExist ifExists = IfRowsExist::kAsk;  // --if-exists, kAsk when not given
};

// The lines of the usage text that explain --if-exists.
extern const char* const kIfExistsUsage;

// Reads the request and checks that --filter-col is a whole number and
// --if-exists one of its words; on wrong options prints why (and usage, then the connection options) and sets
// exitStatus.
std::optional<LoadRequest> ReadLoadRequest(const Args& args, const char* usage, int& exitStatus);

// Inserts the table's rows into SERVER and prints "USER.TABLE: N rows
// inserted, F failed, S left out by the filter". Exit 1 when the connection
// failed, the export stopped early or any row could not be inserted (those
// rows are in the event log), when the target table holds rows and no
// --if-exists says what to do (nothing is read), or when a replace kept the
// old rows; 2 for wrong usage. With --if-exists skip a table holding rows is
// passed over, said so on stdout, exit 0.
int RunLoad(const Args& args);

}  // namespace kestrel::cli

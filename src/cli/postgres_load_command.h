// kestrel-cli load USER.TABLE --db postgresql://…: the table made in
// PostgreSQL with mapped types (in the schema named like its Oracle owner,
// or --schema) and its rows streamed in with COPY.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/load_command.h"
#include "cli/opened_database.h"
#include "engine/table_to_read.h"

namespace kestrel::cli {

// The server is reached (and --schema found) before the datafiles are read:
// a server that cannot be reached, a refused login or a missing schema stop
// the command at once. A table that already holds rows is refused unless
// --if-exists says append, replace or skip. Exit 1 when anything was lost
// or refused.
int RunPostgresLoad(const Args& args, const LoadRequest& request, int jobs);

// A table of a load-all run: its name and what to read.
struct PgRunTable {
  std::string caption;
  TableToRead table;
};
using ListRunTables =
    std::function<std::optional<std::vector<PgRunTable>>(const OpenedDatabase& opened)>;

// load-all into PostgreSQL: the server reached first, then the tables list
// names loaded one after the other into one schema, each as load does; a run
// any of whose tables holds rows is refused before any is loaded unless
// --if-exists says what to do.
int RunPostgresLoadAll(const Args& args, const LoadRequest& request, const ListRunTables& list,
                       int jobs);

}  // namespace kestrel::cli

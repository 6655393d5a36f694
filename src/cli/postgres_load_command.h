// kestrel-cli load USER.TABLE --db postgresql://…: the table made in
// PostgreSQL with mapped types (in the schema named like its Oracle owner,
// or --schema) and its rows streamed in with COPY.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/load_command.h"
#include "cli/opened_database.h"
#include "db/postgres_connection.h"
#include "engine/table_to_read.h"
#include "export/load_target.h"

namespace kestrel::cli {

// The server is reached (and --schema found) before the datafiles are read:
// a server that cannot be reached, a refused login or a missing schema stop
// the command at once. A table that already holds rows is refused unless
// --if-exists says append, replace or skip. Exit 1 when anything was lost
// or refused.
int RunPostgresLoad(const Args& args, const LoadRequest& request, int jobs);

// The connection the answers name, with --schema found there; nullptr with
// the reason printed (a server that cannot be reached, a refused login, a
// missing schema).
std::unique_ptr<PgConnection> ConnectPostgresTarget(const Args& args,
                                                   const ConnectAnswer& connect);

// The schema a table of user ownerNo goes into: --schema, else one named like
// the user, made when missing. nullopt with the reason printed.
std::optional<std::string> PostgresSchemaFor(const Args& args, PgConnection& connection,
                                             const OpenedDatabase& opened, std::int32_t ownerNo);

// One table's load into "schema"."tableName" (made when missing), as load
// does it; its read report joins opened.reports, and a line of what went in
// is printed. caption names it in messages.
struct PgTableOutcome {
  bool refused = false;  // it holds rows and no --if-exists said what to do
  bool complete = false;  // every row read went in (or the table was passed over)
};
PgTableOutcome LoadTableIntoPostgres(PgConnection& connection, OpenedDatabase& opened,
                                     IfRowsExist ifExists, const std::string& schema,
                                     const std::string& tableName, const std::string& caption,
                                     TableToRead& table, int jobs);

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

// kestrel-cli load USER.TABLE --db postgresql://…: the table made in
// PostgreSQL with mapped types (in the schema named like its Oracle owner,
// or --schema) and its rows streamed in with COPY.
#pragma once

#include "cli/cli_args.h"
#include "cli/load_command.h"

namespace kestrel::cli {

// The server is reached (and --schema found) before the datafiles are read:
// a server that cannot be reached, a refused login or a missing schema stop
// the command at once. A table that already holds rows is refused unless
// --if-exists says append, replace or skip. Exit 1 when anything was lost
// or refused.
int RunPostgresLoad(const Args& args, const LoadRequest& request, int jobs);

}  // namespace kestrel::cli

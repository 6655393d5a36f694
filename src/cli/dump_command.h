// kestrel-cli dump USER.TABLE --dir DIR: the table's export dump file,
// written by the window's "6 export data" command with the answers given.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax DumpArgSyntax();

// Writes DIR/<table>.dmp and prints its path. Exit 1 (message on stderr) when
// the dump could not be written whole, 2 for wrong usage.
int RunDump(const Args& args);

}  // namespace kestrel::cli

// kestrel-cli load-all and dump-all: the window's "import all" from the named
// table to the last table of its user, into a database or into dump files
// (then, optionally, the import tool once per file).
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax DumpAllArgSyntax();

// load-all USER.TABLE --db SERVER (load's options): every table into the
// database. Exit 1 when not connected or a table is incomplete (stderr says
// which), 2 for wrong usage; "import to table success " on stdout otherwise.
int RunLoadAll(const Args& args);

// dump-all USER.TABLE --dir DIR [--imp CONNECT | --imp-file F]: DIR/TABLE.dmp
// for each table, then imp once per file with the connect string (from the
// first line of F, so the password stays off the command line).
int RunDumpAll(const Args& args);

}  // namespace kestrel::cli

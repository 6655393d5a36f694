// unload: every table of the named users (all but SYS and SYSTEM when none
// are named) written into a folder as a CSV or TSV file, an SQL*Loader
// control file that loads it, and its CREATE TABLE script, with a report
// file of what each read delivered and lost.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax UnloadArgSyntax();
int RunUnload(const Args& args);

}  // namespace kestrel::cli

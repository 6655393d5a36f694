// kestrel-cli script and source: the table script's file form and the stored
// code export, run on a loaded dictionary the way the window's commands run.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax ScriptArgSyntax();
ArgSyntax SourceArgSyntax();

// script USER.TABLE [--obj N] [--out FILE]: the CREATE TABLE file form (CR LF
// lines) to FILE, or to standard output without --out.
int RunScript(const Args& args);
// source USER.NAME [--obj N] --out FILE: the source of USER's procedure,
// function or trigger NAME in line order, "create " before the first line.
int RunSource(const Args& args);

}  // namespace kestrel::cli

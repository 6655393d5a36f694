// kestrel-cli commands over a loaded dictionary: users, objects, rows. Each
// runs the "2 tables" load first, then asks the dictionary's queries and
// reads with the engine.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax UsersArgSyntax();
ArgSyntax ObjectsArgSyntax();
ArgSyntax RowsArgSyntax();

// users: one user name a line, in name order (as the window's tree lists them).
int RunUsers(const Args& args);
// objects USER [--type table|procedure|function|trigger] [--dropped]: "NAME\tOBJ#" lines.
int RunObjects(const Args& args);
// rows USER.TABLE | --obj N [--page N | --all] [--format tsv|csv]: a header
// line of column names, then the rows of the page (or of every page).
int RunRows(const Args& args);

}  // namespace kestrel::cli

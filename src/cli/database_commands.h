// kestrel-cli commands over a loaded dictionary: users, objects, rows. Each
// runs the "2 tables" load first and then works the object tree and the table
// view exactly as the window's clicks do.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

ArgSyntax UsersArgSyntax();
ArgSyntax ObjectsArgSyntax();
ArgSyntax RowsArgSyntax();

// users: one user name a line, in the tree's order.
int RunUsers(const Args& args);
// objects USER [--type table|procedure|function|trigger] [--dropped]: "NAME\tOBJ#" lines.
int RunObjects(const Args& args);
// rows USER.TABLE | --obj N [--page N | --all] [--format tsv|csv]: a header
// line of column names, then the rows of the page (or of every page).
int RunRows(const Args& args);

}  // namespace kestrel::cli

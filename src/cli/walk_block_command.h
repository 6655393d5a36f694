// kestrel-cli walk-block: walks one block of any file with column definitions
// given on the command line and prints the rows it delivers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "dictionary/dictionary_records.h"
#include "engine/column_list.h"

namespace kestrel::cli {

ArgSyntax WalkBlockArgSyntax();

// Exit status: 0 rows printed (maybe none), 1 the block could not be read in
// full, 2 wrong usage.
int RunWalkBlock(const Args& args);

}  // namespace kestrel::cli

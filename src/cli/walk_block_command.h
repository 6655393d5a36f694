// kestrel-cli walk-block: walks one block of any file with column definitions
// given on the command line and prints the rows it delivers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "dictionary/dictionary_records.h"

namespace kestrel::cli {

ArgSyntax WalkBlockArgSyntax();

// "TYPE#[:CHARSETID][@SEGCOL#],...": SEGCOL# defaults to the place in the list
// (from 1), CHARSETID to 0. nullopt with error set for anything malformed.
std::optional<std::vector<Trdsyscolumns>> ParseColumnList(const std::string& text,
                                                          std::string& error);

// Exit status: 0 rows printed (maybe none), 1 the block could not be read in
// full, 2 wrong usage.
int RunWalkBlock(const Args& args);

}  // namespace kestrel::cli

// The oragen command line, callable from tests: file, set and bench commands.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace oragen {

// Runs one command (args without the program name). Returns 0 on success,
// 1 when the files could not be made, 2 for wrong usage (usage text on err).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace oragen

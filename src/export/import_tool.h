// Starting the Oracle import tool for a dump file: found on PATH, started
// without a shell with an argument vector, its output read and dropped, waited
// for. The connect string holds a password, so it never goes on the command
// line (where every local user can read it): it is written, with the file name,
// into a parameter file only the user can read, removed after the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kestrel {

// The parameter file's text for one dump file:
//   userid=CONNECT
//   file="DUMPFILE"
//   full=y
// Fails (naming the file) when the connect string or the path holds a line
// break or the path a double quote, which would change what the file says.
Result<std::string> ImportParameterText(std::string_view connect, std::string_view dumpFile);

// Starts argv[0] (looked up on PATH unless it holds a '/') with argv, the
// caller's environment and folder, standard input from /dev/null, standard
// output and error into a pipe that is read (and dropped) until the program
// ends. Returns its exit status (128 + signal number when a signal ended it),
// or an error when it could not be started.
Result<int> RunHidden(const std::vector<std::string>& argv);

// Runs "imp parfile=FILE" for one dump file, FILE holding ImportParameterText
// in a fresh folder of its own (mode 0700, the file 0600) under the temporary
// folder ($TMPDIR or /tmp); both are removed after the run. Returns imp's exit
// status, or an error when the file could not be written or imp not started.
Result<int> RunImportTool(std::string_view connect, std::string_view dumpFile);

}  // namespace kestrel

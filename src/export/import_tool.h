// Starting the Oracle import tool for a dump file: found on PATH, started
// without a shell with an argument vector, its output read and dropped, waited
// for. The connect string holds a password, so it never goes on the command
// line (where every local user can read it): it is written, with the file name,
// into a parameter file only the user can read, removed after the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kestrel {

// A value as the import tool's parameter file takes it literally: bare when it
// holds nothing the file reads specially (blank, tab, '#', '=', ',', brackets,
// quotes) and alwaysQuote is false, else between double quotes, or between
// single quotes when it holds a double quote; nullopt when it holds both.
std::optional<std::string> ParameterValue(std::string_view value, bool alwaysQuote);

// The parameter file's text for one dump file:
//   userid=CONNECT          (quoted by ParameterValue when it must be)
//   file="DUMPFILE"         (single quotes when the path holds a double quote)
//   full=y
// Fails (naming the file, never the connect string) when either holds a line
// break or NUL, or both kinds of quote, which would change what the file says.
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

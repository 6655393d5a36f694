// What every database command shares: its options, the datafiles they name,
// --jobs, the exit statuses and how errors are printed.
#pragma once

#include <optional>

#include "cli/cli_args.h"
#include "engine/open_database.h"

namespace kestrel::cli {

// Exit status of a command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Options every database command takes.
ArgSyntax DatabaseArgSyntax();

// --jobs N, threads reading a table: 1 to 256; the machine's thread count
// when not given; nullopt when N is not such a number.
std::optional<int> JobsFromArgs(const Args& args);
inline constexpr const char* kJobsUsage = "--jobs takes a number of threads from 1 to 256";

// Prints "kestrel-cli: TEXT" on stderr.
void PrintError(const std::string& text);

// True when the options name the datafiles: --system FILE, or --no-system
// with at least one --user FILE (and no --system).
bool NamesDatafiles(const Args& args);

// The datafiles and reading mode named by the options.
OpenRequest OpenRequestFromArgs(const Args& args);

}  // namespace kestrel::cli

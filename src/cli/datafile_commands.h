// kestrel-cli commands that look at the datafiles themselves: info, extents.
#pragma once

#include "cli/cli_args.h"

namespace kestrel::cli {

// Exit status of a command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Options every database command takes.
ArgSpec DatabaseArgSpec();

int RunInfo(const Args& args);
int RunExtents(const Args& args);

}  // namespace kestrel::cli

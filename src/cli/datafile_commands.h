// kestrel-cli commands that look at the datafiles themselves: info, extents.
#pragma once

#include "cli/cli_args.h"
#include "cli/database_session.h"

namespace kestrel::cli {

// info: the datafiles, and the character sets and version once the dictionary loads.
int RunInfo(const Args& args);
int RunExtents(const Args& args);

}  // namespace kestrel::cli

// The workspace's character-set table, loaded from the scrambled `cha` file
// with the key of the program's settings.
#pragma once

#include <string>
#include <vector>

#include "export/charset_file.h"
#include "shell/workspace.h"

namespace kestrel {

// ReadCharsetTable into ws.charsetTable with ws.settings.charsetKey, logging
// to ws.log (candidates: CharsetFileCandidates() when not given).
Status LoadCharsetTable(Workspace& ws, const std::vector<std::string>& candidates,
                        std::vector<std::string>* problems = nullptr);
Status LoadCharsetTable(Workspace& ws, std::vector<std::string>* problems = nullptr);

}  // namespace kestrel

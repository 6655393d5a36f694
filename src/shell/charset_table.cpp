/*
 * Loads the workspace's character-set table through ReadCharsetTable with the settings' key and
 * the workspace log, from the given or default candidate files.
 */
#include "shell/charset_table.h"

namespace kestrel {

Status LoadCharsetTable(Workspace& ws, const std::vector<std::string>& candidates,
                        std::vector<std::string>* problems) {
  return ReadCharsetTable(ws.charsetTable, ws.settings.charsetKey, ws.log, candidates, problems);
}

Status LoadCharsetTable(Workspace& ws, std::vector<std::string>* problems) {
  return LoadCharsetTable(ws, CharsetFileCandidates(), problems);
}

}  // namespace kestrel

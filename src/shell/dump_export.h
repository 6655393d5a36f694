// The dump-file steps the data export and the whole-run export share: the
// "SAVE DIR" folder, creating a table's dump file as the workspace's dump
// stream, and closing it after the read with an account of what it holds.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "export/dump_names.h"
#include "shell/interaction.h"
#include "shell/workspace.h"

namespace kestrel {

// The folder browser "SAVE DIR", preselecting exportDir when it is a folder
// (otherwise exportDir is cleared first). Stores the choice in exportDir;
// false when the user cancels.
bool ChooseExportFolder(Workspace& ws, Interaction& ui);

// Creates exportDir/<table>.dmp (replacing an existing regular file, never
// following a link) as dumpStream and sets dumpFileName. False, with the
// reason logged, when it cannot be created.
bool CreateTableDump(Workspace& ws, std::string_view tableCaption);
// The same for exportDir/fileName.
bool CreateDumpFileNamed(Workspace& ws, const std::string& fileName);

// How a dump ended after the read.
enum class DumpEnd {
  kWhole,       // header, every row and trailer written
  kNoTable,     // nothing was read; the empty file is removed
  kIncomplete,  // the read stopped at a block it could not read; trailer added
  kFailed,      // a write failed; the file is not usable
  kCancelled,   // the user cancelled the read; the unfinished file is removed
};

struct DumpOutcome {
  DumpEnd end = DumpEnd::kWhole;
  std::string path;
  std::string error;  // the write error naming the file (kFailed)
};

// Takes dumpStream, completes and closes it, and logs anything but a whole dump.
DumpOutcome FinishTableDump(Workspace& ws);

// The message telling the user what an incomplete or failed dump holds ("" for
// a whole dump and for kNoTable, which callers word themselves).
std::string DumpProblemMessage(const DumpOutcome& outcome);

}  // namespace kestrel

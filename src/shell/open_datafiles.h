// First steps of the "2 tables" run, shared by the window and the CLI: open the
// SYSTEM and user datafiles read-only, then map their blocks (full scan) or
// probe them and find the bootstrap segment header (segment-header mode).
#pragma once

#include <string>
#include <vector>

#include "common/progress.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

struct OpenRequest {
  std::string systemPath;
  std::vector<std::string> userPaths;
  ProfessionalOptions options;
};

// How far the opening got; every stop short of kComplete was reported to the
// user with the program's message.
enum class OpenStage {
  kNothingOpened,   // the SYSTEM datafile could not be opened or its block size is unknown
  kBlockSizeKnown,  // the SYSTEM datafile is open, a user datafile was refused
  kComplete,
};

// Resets the per-table reading state of an earlier read (iotMode, blockList,
// nextBlockIndex, segHeaderFile/segHeaderBlock), opens the files, maps or
// probes them and refuses two files with one file number. A refused file is
// shown as the program's message followed by "<path>: <reason>"; warnings and
// notes of the datafile layer go to the event log.
OpenStage OpenAndMapDatafiles(Workspace& ws, const OpenRequest& request, Interaction& ui);

}  // namespace kestrel

// First steps of the "2 tables" run: the window's reading state of an earlier
// read reset, then the engine opens and maps the datafiles, and every refusal
// is shown with the program's message.
#pragma once

#include "engine/open_database.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// How far the opening got.
enum class OpenStage {
  kNothingOpened,   // the SYSTEM datafile could not be opened or its block size is unknown
  kBlockSizeKnown,  // the SYSTEM datafile is open, a user datafile was refused
  kComplete,
};

// The files and options of the window's controls: Edit1 (trimmed), ListBox1,
// "from seg" and "leave out free blocks".
OpenRequest OpenRequestFromForm(const MainFormModel& form);

// Resets the per-table reading state of an earlier read (the table, blockList,
// nextBlockIndex), then opens, maps or probes
// the files. A refused file is shown as the program's message followed by
// "<path>: <reason>"; warnings and notes of the datafile layer go to the
// event log.
OpenStage OpenAndMapDatafiles(Workspace& ws, const OpenRequest& request, Interaction& ui);

}  // namespace kestrel

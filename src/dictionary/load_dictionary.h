// The "2 tables" run: opens the datafiles, maps their blocks (full scan) or
// probes them (segment-header mode), and then reads the dictionary.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Button1 ("2 tables"): reads the SYSTEM datafile path from Edit1 and the user
// datafiles from ListBox1. Every stop is reported with the program's message.
void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

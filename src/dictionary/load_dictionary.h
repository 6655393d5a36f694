// The "2 tables" run: opens the datafiles, maps their blocks (full scan) or
// probes them (segment-header mode), and then reads the dictionary.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Opens the SYSTEM datafile (form.Edit1) and the user datafiles (form.ListBox1)
// read-only and maps or probes them as the "from seg" option says. Reports
// failures to the user with the program's messages and returns false; the
// run then stops with nothing else changed.
bool OpenAndMapDatafiles(Workspace& ws, MainFormModel& form, Interaction& ui);

// Button1 ("2 tables").
void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

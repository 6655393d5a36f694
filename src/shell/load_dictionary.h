// The "2 tables" run: opens the datafiles, loads the dictionary with the
// engine and lists the users in the tree.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Button1 ("2 tables"): reads the SYSTEM datafile path from Edit1 and the user
// datafiles from ListBox1. Every stop is reported with the program's message
// and leaves dictionaryMode set and the data commands as they were.
void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

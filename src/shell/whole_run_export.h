// "import all": exports the selected table and every table after it under the
// same tree node, each into its own dump file in one folder (then, with "IMP to
// DB", the import tool once per file, in order) or into the connected database.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The command behind Button11Click. Asks "be sure begin from table …" and the
// destination (Yes: dump files in a folder chosen with "SAVE DIR"; No: the
// database), then walks the selected node (a partition's table when a
// partition is selected) and its later siblings with batchExport set. Dump file names are made safe as for one table; a table
// whose safe name an earlier table of the run took gets NAME_2.dmp (then _3,
// …), and the closing message names each such file. A dump file
// that cannot be created, or a write error, ends the run with a message naming
// the file. With CheckBox9 checked, RunImportTool runs once per written dump
// file (the file actually written) with Edit14's connect string, one after another.
void Button11Click(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

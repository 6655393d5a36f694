// "import all": the whole-run export (export/whole_run_export.h) from the
// selected table to the last table under the same tree node, each into its
// own dump file in one folder (then, with "IMP to DB", the import tool once
// per file, in order) or into the connected database.
#pragma once

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The command behind Button11Click. Asks "be sure begin from table …" (with
// Label8) and the destination (Yes: dump files in a folder chosen with "SAVE
// DIR"; No: the database), then goes through the selected node (a
// partition's table when a partition is selected) and its later siblings
// with batchExport set, each read as selecting it reads it: into its dump
// file, or into the grid and from there, page by page, into the database
// ("6 export data" without its question). With CheckBox9 checked the import
// tool runs once per written dump file with Edit14's connect string, Label8
// naming the table whose file it imports. Its closing words are the job's.
void Button11Click(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

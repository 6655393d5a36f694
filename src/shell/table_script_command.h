// "5 export table script": the table script of the selected table, to a file
// or (for the dump and the database export) into the workspace.
#pragma once

#include <string_view>

#include "export/table_script.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The value of Workspace::tableScript that asks Button5Click for the script form.
inline constexpr std::string_view kScriptRequest = "frombutton3";

// "5 export table script". With tableScript equal to kScriptRequest it puts the
// script form of Label8's table and ws.table.columns into tableScript and asks
// nothing; otherwise it asks for a file and writes the file form there
// (a cancel writes nothing; a write error is shown with the file's name).
// Names or types it had to change are logged.
void Button5Click(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

// "6 export data": sends the selected table's rows to an export dump file
// (one file per table, named after the table, in a folder the user picks).
// The database destination arrives with the database session.
#pragma once

#include <string>
#include <string_view>

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Shown when the user picks the database destination before it exists.
inline constexpr const char* kDatabaseExportUnavailable =
    "Export to a database is not available yet; click YES to export to a DMP file";

// The dump file's name for a table: the caption as shown plus ".dmp", with
// every byte that could lead out of the chosen folder ('/', NUL) replaced by
// '_', and a caption of "." or ".." (or none) turned into underscores, so the
// file always lands in the chosen folder.
std::string DumpFileNameFor(std::string_view tableCaption);

// The command behind Button3Click. Asks Yes (dump file) / No (database) unless
// ws.batchExport is set; for the dump file asks for the folder ("SAVE DIR"),
// creates <folder>/<table>.dmp and reads the selected table into it with
// dumpMode set. Only a whole dump, trailer written and every write done, is
// reported as a success: a read that stopped at an unreadable block leaves a
// closed dump with its trailer and a message that it is incomplete; a write
// error ends the command with a message naming the file; when no table was
// read the empty file is removed and the user told so.
void ExportTableData(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

// Writing a table into the open dump file while the table data view reads it
// in dump mode: the header and table section before the first block, the
// trailer after the last.
#pragma once

#include "export/table_dump.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Writes the header (with the IDs of ws.nlsCharacterSet and
// ws.nlsNcharCharacterSet from ws.charsetTable, 0 for a name it does not list)
// and the table section of Label8's table and ws.columns to ws.dumpStream; the
// script form of the CREATE TABLE statement is left in ws.tableScript. Names
// that had to be changed are logged. Does nothing without an open dump file;
// a write error is kept by the file.
void WriteDumpHeader(Workspace& ws, const MainFormModel& form);

// Writes the trailer and closes ws.dumpStream. The closed file stays in
// ws.dumpStream, so the command that opened it can tell whether it is whole;
// that command drops it.
void WriteDumpTrailer(Workspace& ws);

}  // namespace kestrel

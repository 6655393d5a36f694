// The dump file's header, table section and trailer, written from the workspace.
#include "shell/dump_writer.h"

#include "export/table_dump.h"

namespace kestrel {

void WriteDumpHeader(Workspace& ws, const MainFormModel& form) {
  if (!ws.dumpStream) {
    ws.log.write("dump header of " + form.Label8 + " not written: no dump file is open");
    return;
  }
  ws.tableScript =
      WriteDumpHead(*ws.dumpStream, form.Label8, ws.columns, ws, ws.charsetTable, ws.log);
}

void WriteDumpTrailer(Workspace& ws) {
  if (ws.dumpStream) WriteDumpTrailer(*ws.dumpStream);
}

}  // namespace kestrel

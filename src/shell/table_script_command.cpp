/*
 * Button5Click fills ws.tableScript when it holds kScriptRequest, or else writes the script for
 * Label8's table and its columns to a chosen file. The script notes are logged on both paths.
 */
#include "shell/table_script_command.h"

#include "export/text_file.h"

namespace kestrel {

void Button5Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  ScriptNotes notes;
  const auto logNotes = [&] { LogScriptNotes(ws.log, notes); };
  if (ws.tableScript == kScriptRequest) {
    ws.tableScript = TableScript(form.Label8, ws.table.columns, ScriptForm::kScript, &notes);
    logNotes();
    return;
  }
  // The dialog is titled with the command's own caption; it offers *.txt files.
  const std::optional<std::string> path = ui.chooseSaveFile(ws.text(Msg::kExportScript), "");
  // Cancelling builds no script and logs no notes.
  if (!path) return;
  const std::string text = TableScript(form.Label8, ws.table.columns, ScriptForm::kFile, &notes);
  logNotes();
  const Status written = WriteTextFile(*path, text);
  // A failed write is both logged and shown.
  if (!written.ok()) {
    ws.log.write(written.message());
    ui.showMessage(written.message());
  }
}

}  // namespace kestrel

#include "shell/table_script_command.h"

#include "export/text_file.h"

namespace kestrel {

void Button5Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  ScriptNotes notes;
  const auto logNotes = [&] { LogScriptNotes(ws.log, notes); };
  if (ws.tableScript == kScriptRequest) {
    ws.tableScript = TableScript(form.Label8, ws.columns, ScriptForm::kScript, &notes);
    logNotes();
    return;
  }
  const std::optional<std::string> path = ui.chooseSaveFile("*.txt", "");
  if (!path) return;
  const std::string text = TableScript(form.Label8, ws.columns, ScriptForm::kFile, &notes);
  logNotes();
  const Status written = WriteTextFile(*path, text);
  if (!written.ok()) {
    ws.log.write(written.message());
    ui.showMessage(written.message());
  }
}

}  // namespace kestrel

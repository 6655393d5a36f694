// The whole-run export: one table after another under the selected node, into
// dump files (and the import tool) or into the database.
#include "export/whole_run_export.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/trim.h"
#include "export/data_export.h"
#include "export/dump_export.h"
#include "export/import_tool.h"
#include "rows/table_view.h"
#include "shell/gauge_interaction.h"

namespace kestrel {
namespace {

// The selected node and its later siblings, in tree order; empty when nothing
// is selected or the selection has no parent.
std::vector<NodeId> NodesFromSelection(const ObjectTree& tree) {
  if (!tree.selected || !tree.Valid(*tree.selected)) return {};
  const NodeId parent = tree.Node(*tree.selected).parent;
  if (!tree.Valid(parent)) return {};
  const std::vector<NodeId>& children = tree.Node(parent).children;
  std::vector<NodeId> run;
  bool reached = false;
  for (NodeId child : children) {
    reached = reached || child == *tree.selected;
    if (reached) run.push_back(child);
  }
  return run;
}

// Runs the import tool once per dump file, each after the one before ended.
// Its exit status is logged and not judged (imp reports its own errors); a
// file imp could not be started for is added to *problems, so the run does
// not end with a success it did not have.
void RunImports(Workspace& ws, MainFormModel& form, const std::vector<std::string>& captions,
                std::vector<std::string>* problems) {
  const std::string connect(TrimControls(form.Edit14));
  for (const std::string& caption : captions) {
    form.Label8 = caption;
    ws.dumpFileName = ws.exportDir + "/" + DumpFileNameFor(caption);
    Result<int> run = RunImportTool(connect, ws.dumpFileName);
    if (run.ok()) {
      ws.log.write("imp " + ws.dumpFileName + " ended with status " + std::to_string(run.value()));
    } else {
      ws.log.write("imp not run for " + ws.dumpFileName + ": " + run.status().message());
      problems->push_back(caption + ": the import tool was not run: " + run.status().message());
    }
  }
}

}  // namespace

void Button11Click(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  if (!ui.askYesNo(ws.text(Msg::kPrompt),
                   ws.text(Msg::kBeginFromTable) + form.Label8 + ws.text(Msg::kToImport))) {
    return;
  }
  if (ui.askYesNo(ws.text(Msg::kPrompt), ws.text(Msg::kDumpOrDatabase))) {
    if (!ChooseExportFolder(ws, ui)) return;
    ws.dumpMode = true;
  } else {
    ws.dumpMode = false;
  }
  const std::vector<NodeId> run = NodesFromSelection(form.TreeView1);
  const bool toDumpFiles = ws.dumpMode;
  std::vector<std::string> written;   // captions of the dump files written, in order
  std::vector<std::string> problems;  // what went wrong with single tables
  bool anyConnected = false;          // false: every connection dialog was cancelled
  ws.batchExport = !run.empty();
  for (NodeId node : run) {
    const std::string caption = form.TreeView1.Node(node).text;
    form.Label8 = caption;
    if (toDumpFiles) {
      if (!CreateTableDump(ws, caption)) {
        ui.showMessage(ws.text(Msg::kFileOpenError));
        ws.dumpMode = ws.batchExport = false;
        return;
      }
      ws.dumpMode = true;
      TreeView1Change(ws, form, ui, node);
      const DumpOutcome dump = FinishTableDump(ws);
      if (dump.end == DumpEnd::kFailed) {
        // A disk that refuses one file refuses the next: the run ends here.
        ui.showMessage(DumpProblemMessage(dump));
        ws.dumpMode = ws.batchExport = false;
        return;
      }
      if (dump.end == DumpEnd::kIncomplete) problems.push_back(DumpProblemMessage(dump));
      if (dump.end != DumpEnd::kNoTable) written.push_back(caption);
      if (dump.end != DumpEnd::kNoTable && ws.readReport.lostBlocks() > 0) {
        problems.push_back(caption + ": " + LostBlocksText(ws.readReport) + " (see the log)");
      }
    } else {
      TreeView1Change(ws, form, ui, node);
      const ExportOutcome outcome = ExportTableData(ws, form, ui);
      anyConnected = anyConnected || ws.dbConnectOk;
      if (outcome.lostBlocks > 0 && ws.dbConnectOk) {
        problems.push_back(caption + ": " + LostBlocksText(ws.readReport) + " (see the log)");
      }
      if (outcome.rowsFailed > 0) {
        problems.push_back(caption + ": " + std::to_string(outcome.rowsFailed) +
                           " rows could not be inserted (see the log)");
      } else if (!outcome.completed && ws.dbConnectOk) {
        problems.push_back(caption + ": the export did not complete (see the log)");
      }
    }
  }
  if (toDumpFiles && form.CheckBox9) RunImports(ws, form, written, &problems);
  ws.dumpMode = false;
  ws.batchExport = false;
  if (run.empty() || (!toDumpFiles && !anyConnected)) return;
  if (!problems.empty()) {
    std::string text = "The export ended, but not every table is complete:";
    for (const std::string& problem : problems) text += "\n" + problem;
    ui.showMessage(text);
    return;
  }
  ui.showMessageBox(ws.text(Msg::kPrompt), ws.text(Msg::kImportSuccess));
}

}  // namespace kestrel

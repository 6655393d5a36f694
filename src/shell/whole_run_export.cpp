// The whole-run export: one table after another under the selected node, into
// dump files (and the import tool) or into the database.
#include "shell/whole_run_export.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/trim.h"
#include "export/import_tool.h"
#include "shell/data_export.h"
#include "shell/dump_export.h"
#include "shell/gauge_interaction.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

// The selected node and its later siblings, in tree order; empty when nothing
// is selected or the selection has no parent.
std::vector<NodeId> NodesFromSelection(const ObjectTree& tree) {
  if (!tree.selected || !tree.Valid(*tree.selected)) return {};
  // From a partition, the run starts at its table.
  const std::optional<TableNodeChoice> table = ChosenTableNode(tree, *tree.selected);
  const NodeId start = table ? table->table : *tree.selected;
  const NodeId parent = tree.Node(start).parent;
  if (!tree.Valid(parent)) return {};
  const std::vector<NodeId>& children = tree.Node(parent).children;
  std::vector<NodeId> run;
  bool reached = false;
  for (NodeId child : children) {
    reached = reached || child == start;
    if (reached) run.push_back(child);
  }
  return run;
}

// A dump file the run wrote: the table's caption and the file's path.
struct WrittenDump {
  std::string caption;
  std::string path;
};

// Runs the import tool once per dump file, each after the one before ended.
// Its exit status is logged and not judged (imp reports its own errors); a
// file imp could not be started for is added to *problems, so the run does
// not end with a success it did not have.
void RunImports(Workspace& ws, MainFormModel& form, const std::vector<WrittenDump>& written,
                std::vector<std::string>* problems) {
  const std::string connect(TrimControls(form.Edit14));
  for (const WrittenDump& dump : written) {
    form.Label8 = dump.caption;
    ws.dumpFileName = dump.path;
    Result<int> run = RunImportTool(connect, ws.dumpFileName);
    if (run.ok()) {
      ws.log.write("imp " + ws.dumpFileName + " ended with status " + std::to_string(run.value()));
    } else {
      ws.log.write("imp not run for " + ws.dumpFileName + ": " + run.status().message());
      problems->push_back(dump.caption +
                          ": the import tool was not run: " + run.status().message());
    }
  }
}

// The closing lines that tell which tables went to a file of another name.
std::string RenameLines(const std::vector<std::string>& renamed) {
  std::string text;
  for (const std::string& line : renamed) text += "\n" + line;
  return text;
}

}  // namespace

void Button11Click(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  if (!ui.askYesNo(ws.text(Msg::kPrompt),
                   ws.text(Msg::kBeginFromTable) + form.Label8 + ws.text(Msg::kToImport))) {
    return;
  }
  const std::optional<bool> toDump =
      ui.askYesNoOrCancel(ws.text(Msg::kPrompt), ws.text(Msg::kDumpOrDatabase));
  if (!toDump) return;  // Esc chooses neither
  if (*toDump) {
    if (!ChooseExportFolder(ws, ui)) return;
    ws.dumpMode = true;
  } else {
    ws.dumpMode = false;
  }
  const std::vector<NodeId> run = NodesFromSelection(form.TreeView1);
  const bool toDumpFiles = ws.dumpMode;
  std::vector<WrittenDump> written;   // the dump files written, in order
  std::vector<std::string> renamed;   // tables whose file name another table had taken
  std::set<std::string> takenNames;   // file names this run has used
  std::vector<std::string> problems;  // what went wrong with single tables
  bool anyConnected = false;          // false: every connection dialog was cancelled
  ws.batchExport = !run.empty();
  std::string cancelledAt;   // the table the user's cancel stopped, if any
  std::size_t done = 0;      // tables the run went through whole
  bool fileRemoved = false;  // the cancelled table's unfinished dump file was removed
  for (NodeId node : run) {
    const std::string caption = form.TreeView1.Node(node).text;
    if (ws.cancelRequested) {
      cancelledAt = caption;
      break;
    }
    form.Label8 = caption;
    if (toDumpFiles) {
      const std::string fileName = UniqueDumpFileName(caption, takenNames);
      if (!CreateDumpFileNamed(ws, fileName)) {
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
      if (dump.end == DumpEnd::kCancelled) {
        cancelledAt = caption;
        fileRemoved = true;
        break;
      }
      if (dump.end == DumpEnd::kIncomplete) problems.push_back(DumpProblemMessage(dump));
      if (dump.end != DumpEnd::kNoTable) {
        written.push_back({caption, dump.path});
        if (const std::string usual = DumpFileNameFor(caption); fileName != usual) {
          renamed.push_back(caption + ": written to " + fileName + ", as an earlier table of " +
                            "this run was written to " + usual);
          ws.log.write("dump of " + caption + " written to " + dump.path + ": " + usual +
                       " holds an earlier table of the run");
        }
      }
      if (dump.end != DumpEnd::kNoTable && ws.readReport.lostBlocks() > 0) {
        problems.push_back(caption + ": " + LostBlocksText(ws.readReport) + " (see the log)");
      }
    } else {
      TreeView1Change(ws, form, ui, node);
      const ExportOutcome outcome = ExportTableData(ws, form, ui);
      anyConnected = anyConnected || ws.dbConnectOk;
      if (ws.cancelRequested && !outcome.completed) {
        cancelledAt = caption;
        break;
      }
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
    ++done;
  }
  if (!cancelledAt.empty()) {
    // Nothing more is written or imported: say how far the run got.
    ws.dumpMode = false;
    ws.batchExport = false;
    std::string text = "The export was cancelled at " + cancelledAt + ": " + std::to_string(done) +
                       " of " + std::to_string(run.size()) + " tables were exported before it";
    if (fileRemoved) text += "; the unfinished dump file of " + cancelledAt + " was removed";
    for (const std::string& problem : problems) text += "\n" + problem;
    ws.log.write(text);
    ui.showMessage(text + RenameLines(renamed));
    return;
  }
  if (toDumpFiles && form.CheckBox9) RunImports(ws, form, written, &problems);
  ws.dumpMode = false;
  ws.batchExport = false;
  if (run.empty() || (!toDumpFiles && !anyConnected)) return;
  if (!problems.empty()) {
    std::string text = "The export ended, but not every table is complete:";
    for (const std::string& problem : problems) text += "\n" + problem;
    ui.showMessage(text + RenameLines(renamed));
    return;
  }
  ui.showMessageBox(ws.text(Msg::kPrompt), ws.text(Msg::kImportSuccess) + RenameLines(renamed));
}

}  // namespace kestrel

// The whole-run export in the window: the tree's tables, each read as a
// selection reads it, handed to the export job one at a time.
#include "shell/whole_run_export.h"

#include <optional>
#include <string>
#include <vector>

#include "export/whole_run_export.h"
#include "shell/data_export.h"
#include "shell/gauge_interaction.h"
#include "shell/table_view.h"
#include "shell/window_export.h"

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

// The run's tables are tree nodes; one is exported the way the window's own
// commands export the table a selection shows.
class TreeTables : public WholeRunTables {
 public:
  TreeTables(Workspace& ws, MainFormModel& form, Interaction& ui)
      : ws_(ws), form_(form), ui_(ui), nodes_(NodesFromSelection(form.TreeView1)) {}

  std::size_t count() const override { return nodes_.size(); }
  std::string caption(std::size_t k) const override { return form_.TreeView1.Node(nodes_[k]).text; }

  DumpOutcome dump(std::size_t k, const std::string& path) override {
    ws_.batchExport = true;
    form_.Label8 = caption(k);
    ws_.dumpFileName = path;
    WindowDumpReader reader(ws_, form_, ui_, nodes_[k]);
    return DumpTable(path, reader, kWindowDumpOptions, ws_.log);
  }

  TableLoadOutcome load(std::size_t k) override {
    ws_.batchExport = true;
    form_.Label8 = caption(k);
    TreeView1Change(ws_, form_, ui_, nodes_[k]);
    const ExportOutcome outcome = ExportTableData(ws_, form_, ui_);
    TableLoadOutcome load;
    load.connected = ws_.dbConnectOk;
    load.completed = outcome.completed;
    load.cancelled = ws_.cancelRequested && !outcome.completed;
    load.failedRows = outcome.rowsFailed;
    load.lostBlocks = outcome.lostBlocks;
    load.stopReason = outcome.stopReason;
    return load;
  }

  bool cancelRequested() const override { return ws_.cancelRequested; }

  std::optional<std::string> importConnect() const override {
    if (!form_.CheckBox9) return std::nullopt;
    return form_.Edit14;
  }

  void importing(std::size_t k, const std::string& path) override {
    form_.Label8 = caption(k);
    ws_.dumpFileName = path;
  }

 private:
  Workspace& ws_;
  MainFormModel& form_;
  Interaction& ui_;
  std::vector<NodeId> nodes_;
};

}  // namespace

void Button11Click(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  WindowExportPrompt prompt(ws, ui);
  TreeTables tables(ws, form, ui);
  WholeRunOptions options;
  options.texts = WindowExportTexts(ws);
  options.startTable = form.Label8;
  options.dump = kWindowDumpOptions;
  options.quietWithoutTables = true;
  RunWholeExport(prompt, tables, options, ws.log);
  ws.dumpMode = false;
  ws.batchExport = false;
}

}  // namespace kestrel

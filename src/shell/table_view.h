// The table data view: builds a table's block list (from its segment header's
// extent map or from the block maps), walks it with the row walkers and pages
// the rows into the grid, a page ending as soon as it holds more than 5000 rows.
// The same driver reads the dictionary tables and, later, the exports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/table_rows.h"
#include "rows/row_sink.h"
#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/object_tree.h"
#include "shell/workspace.h"

namespace kestrel {

// Builds blockList for the object and walks it from the start (or from the
// Edit10 position when CheckBox3 is ticked), counting what it finds in
// ws.readReport; when the walk reaches the list's end the report is logged,
// kept in finishedReports and shown in Label9. Returns 1 when the block list
// cannot be built, else 0. The caller has emptied blockList and set
// segHeaderFile/segHeaderBlock (segment-header mode), iotMode, columns and the
// sink flags. Only rows that go to StringGrid1 end a page; Button4 is disabled
// while the page fills and stays disabled after a block that cannot be read.
// A start position that is not a whole number from 0 up is reported and
// nothing is read; one past the end of the list reads nothing.
std::int32_t LoadTableData(Workspace& ws, MainFormModel& form, Interaction& ui,
                           std::int32_t objectNo, std::int32_t dataObjectNo,
                           std::int32_t tableIndex);

// Resets the target grid (StringGrid2 in grid2Mode) and writes the column names.
// How the window reads a table: ws.readJobs threads, the locale's decimal
// point, "salvage", the blocks "jump pageid" passes over, and the log lines'
// words in the window's language.
RowReadSettings ReadSettingsFromForm(const Workspace& ws, const MainFormModel& form);

void PrepareGrid(Workspace& ws, MainFormModel& form);
// Appends a decoded row to the target grid; the page's grid keeps its values.
void AddGridRow(Workspace& ws, MainFormModel& form, DecodedRow row);

// The table node under "TABLE" that node is or lies under (a partition at
// level 4, a subpartition at level 5), with the partition's name as a read
// takes it ("P1", "Q1.S2"; empty for the table itself); nullopt for any
// other node.
struct TableNodeChoice {
  NodeId table;
  std::string partition;
};
std::optional<TableNodeChoice> ChosenTableNode(const ObjectTree& tree, NodeId node);

// A node of the tree was selected: a table under "TABLE", or one of its
// partitions, starts the view.
void TreeView1Change(Workspace& ws, MainFormModel& form, Interaction& ui, NodeId node);
// The data command: reads the object named by Edit3/Edit4/Edit16 (Edit4
// replaced by edit5 when CheckBox2 is ticked; edit5 that is not a number is
// reported and nothing is read). Leaves Button2 enabled when it returns.
void Button2Click(Workspace& ws, MainFormModel& form, Interaction& ui);
// "4 next 5000rows": continues the current block list from nextBlockIndex
// with the walker iotMode chooses. Does nothing while Button4 is disabled, so
// a click that arrives while a page fills starts no second walk.
void Button4Click(Workspace& ws, MainFormModel& form, Interaction& ui);
// Focus entering "6 export data".
void Button3Enter(Workspace& ws);

// Where the walkers' rows go while the workspace reads a table: the grid
// (visible or hidden) or the dictionary store.
class WorkspaceRowSink : public RowSink {
 public:
  WorkspaceRowSink(Workspace& ws, MainFormModel& form) : ws_(ws), form_(form) {}
  void addGridRow(const DecodedRow& row) override;
  void storeDictionaryRow(std::int32_t objectNo, const DecodedRow& row) override;
  void appendDumpRecord(Bytes record) override;

 private:
  Workspace& ws_;
  MainFormModel& form_;
};

}  // namespace kestrel

// The table data view: block list, page walk, grid rows and the commands of
// the main window that start them.
#include "shell/table_view.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <kestrel/value_text.h>

#include "common/integer_text.h"
#include "common/locale_decimal_point.h"
#include "common/trim.h"
#include "engine/dictionary_rows.h"
#include "engine/guessed_dictionary.h"
#include "engine/lob_dictionary.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "rows/row_walker.h"
#include "shell/gauge_interaction.h"
#include "shell/jump_list.h"

namespace kestrel {
namespace {

constexpr const char* kListLengthPrefix = "共计";

// A whole decimal number, blanks around it allowed; nullopt for anything else.
std::optional<std::int64_t> ParseWhole(const std::string& text) {
  return ParseSignedDecimal<std::int64_t>(Trim(text, " \t"));
}

// (done * 100 / total) rounded to the nearest integer, halves to even.
int RoundedPercent(std::int64_t done, std::int64_t total) {
  const std::int64_t scaled = done * 100;
  std::int64_t quotient = scaled / total;
  const std::int64_t twiceRemainder = 2 * (scaled % total);
  if (twiceRemainder > total || (twiceRemainder == total && quotient % 2 != 0)) ++quotient;
  return static_cast<int>(quotient);
}

// Rows of this read go to StringGrid1, the only grid whose size ends a page.
bool RowsGoToVisibleGrid(const Workspace& ws, std::int32_t objectNo) {
  if (ws.dumpMode || ws.grid2Mode) return false;
  return !(ws.dictionaryMode && IsDictionaryObject(ws.dictionary, objectNo));
}

std::string PageRowCount(const MainFormModel& form) {
  return std::to_string(form.StringGrid1.RowCount() - 2);
}

enum class WalkEnd { kPageFull, kListEnd, kDumpNotWhole, kCancelled };

// One run's rows, kept for the hand-over in table order.
class WorkspaceRun : public RunOutput {
 public:
  struct Row {
    bool dictionary;
    DecodedRow values;
  };
  std::vector<Row> rows;
  void addRow(const DecodedRow& row) override { rows.push_back({false, row}); }
  void addDictionaryRow(const DecodedRow& row) override { rows.push_back({true, row}); }
  bool emptyForReuse() override {
    rows.clear();
    return true;
  }
};

// Hands the runs to where the workspace's flags send rows: the dictionary
// store or the hidden grid.
class WorkspaceBatchSink : public RowBatchSink {
 public:
  WorkspaceBatchSink(Workspace& ws, MainFormModel& form, std::int32_t objectNo)
      : ws_(ws), sink_(ws, form), objectNo_(objectNo) {}
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<WorkspaceRun>(); }
  bool takeRun(RunOutput& output) override {
    auto& run = static_cast<WorkspaceRun&>(output);
    for (const WorkspaceRun::Row& row : run.rows) {
      if (row.dictionary) {
        sink_.storeDictionaryRow(objectNo_, row.values);
      } else {
        sink_.addGridRow(row.values);
      }
    }
    // The user's cancel ends the read after this run's blocks.
    return !ws_.cancelRequested;
  }

 private:
  Workspace& ws_;
  WorkspaceRowSink sink_;
  std::int32_t objectNo_;
};

// The table the workspace is reading, as the engine takes it.
TableToRead TableBeingRead(const Workspace& ws, std::int32_t objectNo, std::int32_t dataObjectNo,
                           std::int32_t tableIndex) {
  TableToRead table = ws.table;
  table.name = ws.readReport.table;
  table.objectNo = objectNo;
  table.dataObjectNo = dataObjectNo;
  table.tableIndex = tableIndex;
  // Its LOB segments (a partition read alone: only its own LOB fragments).
  table.lobs = TableLobsOf(ws.dictionary, objectNo);
  std::erase_if(table.lobs, [&table](const TableLob& lob) {
    return lob.tableFragmentNo != 0 &&
           std::none_of(table.segments.begin(), table.segments.end(),
                        [&lob](const TableSegment& s) { return s.objectNo == lob.tableFragmentNo; });
  });
  return table;
}

// A read that fills no page (a dump, the dictionary, the hidden grid) goes
// through the engine in one piece, with ws.readJobs threads.
WalkEnd WalkWholeList(Workspace& ws, MainFormModel& form, Interaction& frontEnd,
                      std::int32_t objectNo, std::int32_t dataObjectNo, std::int32_t tableIndex,
                      std::int64_t from) {
  GaugeInteraction ui(frontEnd, form);
  const TableToRead table = TableBeingRead(ws, objectNo, dataObjectNo, tableIndex);
  RowReadSettings settings = ReadSettingsFromForm(ws, form);
  // On one thread the window reads a block at a time, so a cancel (seen when
  // the progress lets the window's events in) stops after the current block.
  if (settings.jobs <= 1) settings.runBlocks = 1;
  if (ws.dictionaryMode) settings.dictionary = &ws.dictionary;
  settings.progress = [&ui, from](std::int64_t done, std::int64_t total) {
    ui.progress(RoundedPercent(from + done, from + total));
  };
  const std::span<const std::int64_t> blocks =
      std::span<const std::int64_t>(ws.blockList).subspan(static_cast<std::size_t>(from));
  if (ws.dumpMode) {
    // The rows go to the dump the export command made; the user's cancel
    // stops it after the run of blocks being read.
    if (!ws.dumpStream) return WalkEnd::kDumpNotWhole;
    settings.stop = [&ws] { return ws.cancelRequested; };
    const bool whole = ws.dumpStream->write({ws, table, form.Label8, blocks, settings,
                                             ws.charsetTable, ws.log, ws.readReport});
    ws.tableScript = ws.dumpStream->script();
    if (whole) return WalkEnd::kListEnd;
    return ws.cancelRequested ? WalkEnd::kCancelled : WalkEnd::kDumpNotWhole;
  }
  WorkspaceBatchSink sink(ws, form, objectNo);
  if (!ReadTableRows(ws.files, table, blocks, settings, ws.log, ws.readReport, sink).ok()) {
    return WalkEnd::kCancelled;
  }
  return WalkEnd::kListEnd;
}

// Reads blockList from position from on through the engine until a page is
// full, the list ends or the user cancels. A block that cannot be read is
// logged and counted in the read's report, and the walk goes on: the rows
// after it are not given up.
WalkEnd WalkBlockList(Workspace& ws, MainFormModel& form, Interaction& frontEnd,
                      std::int32_t objectNo, std::int32_t dataObjectNo, std::int32_t tableIndex,
                      std::int64_t from) {
  const bool paged = RowsGoToVisibleGrid(ws, objectNo);
  if (!paged) return WalkWholeList(ws, form, frontEnd, objectNo, dataObjectNo, tableIndex, from);
  GaugeInteraction ui(frontEnd, form);
  const TableToRead table = TableBeingRead(ws, objectNo, dataObjectNo, tableIndex);
  // A page ends at a block boundary: its blocks are read one at a time.
  RowReadSettings settings = ReadSettingsFromForm(ws, form);
  settings.progress = [&ui](std::int64_t done, std::int64_t total) {
    ui.progress(RoundedPercent(done, total));
  };
  // Stopped by the user after the block before: the page keeps its rows.
  settings.stop = [&ws] { return ws.cancelRequested; };
  settings.lobs = ws.pageLobs.get();
  std::vector<DecodedRow> rows;
  const std::size_t next =
      ReadTablePage(ws.files, table, ws.blockList, static_cast<std::size_t>(from), settings, ws.log,
                    ws.readReport, rows);
  for (DecodedRow& row : rows) AddGridRow(ws, form, std::move(row));
  const auto length = static_cast<std::int64_t>(ws.blockList.size());
  const auto nextIndex = static_cast<std::int32_t>(std::min<std::int64_t>(
      static_cast<std::int64_t>(next), std::numeric_limits<std::int32_t>::max()));
  if (form.StringGrid1.RowCount() - 2 > kPageRows) {
    ws.log.write("read report " + ws.readReport.summary());
    ws.nextBlockIndex = nextIndex;
    form.Button4Enabled = ws.nextBlockIndex < length;
    form.Edit2 = PageRowCount(form);
    return WalkEnd::kPageFull;
  }
  if (static_cast<std::int64_t>(next) < length) {
    ws.nextBlockIndex = nextIndex;
    form.Edit2 = PageRowCount(form);
    return WalkEnd::kCancelled;
  }
  return WalkEnd::kListEnd;
}

void EndOfList(MainFormModel& form) {
  form.Edit2 = PageRowCount(form);
  form.Button4Enabled = false;
}

// "OWNER.NAME" of the object being read, as far as the dictionary loaded so
// far knows it; else the caption it was selected by.
std::string ReportedName(const Workspace& ws, const MainFormModel& form, std::int32_t objectNo) {
  static const std::pair<std::int32_t, const char*> kDictionaryTables[] = {
      {kObjTab, "TAB$"}, {kObjTs, "TS$"},   {kObjFile, "FILE$"}, {kObjObj, "OBJ$"},
      {kObjInd, "IND$"}, {kObjCol, "COL$"}, {kObjUser, "USER$"}};
  if (ws.dictionaryMode) {
    for (const auto& [number, name] : kDictionaryTables) {
      if (number == objectNo) return std::string("SYS.") + name;
    }
  }
  if (auto name = QualifiedObjectName(ws.dictionary, objectNo)) {
    return ws.partitionName.empty() ? *name : *name + ":" + ws.partitionName;
  }
  return form.Label8.empty() ? "object " + std::to_string(objectNo) : form.Label8;
}

// The walk reached the end of the list: the report is complete. It goes to
// the event log for every table and to the status line for a table the user
// reads; a grid view that lost blocks says so ("get data error").
void FinishRead(Workspace& ws, MainFormModel& form, Interaction& ui) {
  ReadReport& report = ws.readReport;
  report.finished = true;
  ws.log.write("read report " + report.summary());
  ws.finishedReports.push_back(report);
  if (ws.dictionaryMode) return;
  form.Label9 = report.summary();
  const bool gridView = !ws.dumpMode && !ws.grid2Mode && ws.viewState != kViewExportRunning;
  if (gridView && report.lostAny()) {
    ui.showReadLoss(ws.text(Msg::kGetDataError) + " (" + LossText(report) + ")");
  }
}

// The user cancelled the read: what was read so far is told in the status
// line and the log; the read is not finished, so no report is kept as whole.
void CancelledRead(Workspace& ws, MainFormModel& form) {
  form.Button4Enabled = false;
  ws.log.write("read cancelled by the user: " + ws.readReport.summary());
  if (!ws.dictionaryMode) form.Label9 = "cancelled: " + ws.readReport.summary();
}

std::string NotAPosition(const std::string& text) {
  return "\"" + text + "\" is not a block list position";
}

}  // namespace

std::int32_t LoadTableData(Workspace& ws, MainFormModel& form, Interaction& ui,
                           std::int32_t objectNo, std::int32_t dataObjectNo,
                           std::int32_t tableIndex) {
  ws.blockList.clear();
  ws.readReport = ReadReport{};
  ws.readReport.table = ReportedName(ws, form, objectNo);
  ws.readReport.dataObject = dataObjectNo;
  ws.readReport.dictionaryTable = ws.dictionaryMode;
  TableToRead table = TableBeingRead(ws, objectNo, dataObjectNo, tableIndex);
  BlockSelection selection;
  selection.fromSegmentHeaders = ws.fromSegmentHeaders;
  selection.skipFreeBlocks = form.CheckBox4;
  selection.systemFileOnly = ws.dictionaryMode;
  selection.salvage = form.chksalvage;
  selection.dictionary = &ws.dictionary;
  // A data object typed in the window is read as given.
  selection.checkDataObject = dataObjectNo == ws.table.dataObjectNo;
  if (!ListTableBlocks(ws.files, table, selection, ws.log, ws.readReport, ws.blockList).ok()) return 1;
  ws.table.segments = table.segments;  // with where each starts in the list
  ws.pageLobs.reset();
  if (RowsGoToVisibleGrid(ws, objectNo)) ws.pageLobs = MakeTableLobStore(ws.files, table, ws.log);
  // Salvage reads a segment under the data object its blocks carry when the
  // dictionary names another: the next pages read under it too.
  if (table.dataObjectNo != dataObjectNo) form.Edit4 = std::to_string(table.dataObjectNo);

  const auto length = static_cast<std::int64_t>(ws.blockList.size());
  ws.readReport.blocksListed = length + ws.readReport.missing;
  ws.nextBlockIndex = 0;
  form.Edit9 = kListLengthPrefix + std::to_string(length);
  // The page being filled must not be continued by a click meanwhile.
  form.Button4Enabled = false;
  if (form.CheckBox3) {
    const std::optional<std::int64_t> start = ParseWhole(form.Edit10);
    if (!start || *start < 0) {
      ui.showMessage(NotAPosition(form.Edit10));
      EndOfList(form);
      return 0;
    }
    ws.nextBlockIndex = static_cast<std::int32_t>(std::min(*start, length));
  }

  const WalkEnd end =
      WalkBlockList(ws, form, ui, objectNo, table.dataObjectNo, tableIndex, ws.nextBlockIndex);
  if (end == WalkEnd::kListEnd) {
    EndOfList(form);
    FinishRead(ws, form, ui);
  } else if (end == WalkEnd::kCancelled) {
    CancelledRead(ws, form);
  }
  return 0;
}

RowReadSettings ReadSettingsFromForm(const Workspace& ws, const MainFormModel& form) {
  RowReadSettings settings;
  settings.jobs = ws.readJobs;
  settings.decimalSeparator = LocaleDecimalPoint();
  settings.salvage = form.chksalvage;
  settings.deletedRows = form.chkdeleted;
  if (form.CheckBox8) settings.passOverBlocks = ParseJumpList(form.Edit11);
  settings.logWords = {.dataPage = ws.text(Msg::kDataPage),
                       .fileId = ws.text(Msg::kFileId),
                       .getDataError = ws.text(Msg::kGetDataError),
                       .getTableId = ws.text(Msg::kGetTableId),
                       .dataError = ws.text(Msg::kDataError)};
  return settings;
}

void PrepareGrid(Workspace& ws, MainFormModel& form) {
  StringGrid& grid = ws.grid2Mode ? form.StringGrid2 : form.StringGrid1;
  grid.Clear();
  grid.SetColCount(static_cast<int>(ws.table.columns.size()) + 1);
  grid.SetRowCount(2);  // before the header, which a grid without rows would drop
  for (std::size_t k = 0; k < ws.table.columns.size(); ++k) {
    grid.SetCell(static_cast<int>(k) + 1, 0, ws.table.columns[k].name);
  }
  ws.gridRowNumber = 1;
  if (!ws.grid2Mode) ws.gridValues.clear();
}

void AddGridRow(Workspace& ws, MainFormModel& form, DecodedRow row) {
  if (ws.grid2Mode) {
    // The hidden grid keeps only the rows of the selected object (its first
    // column holds the object number).
    const std::optional<NodeId> selected = form.TreeView1.selected;
    if (row.empty() || !selected || !form.TreeView1.Valid(*selected)) return;
    const std::optional<std::int64_t> owner = ParseWhole(ValueText(row[0]));
    if (!owner || *owner != form.TreeView1.Node(*selected).data) return;
  }
  StringGrid& grid = ws.grid2Mode ? form.StringGrid2 : form.StringGrid1;
  grid.SetRowCount(grid.RowCount() + 1);
  const std::int32_t rowNo = ws.gridRowNumber;
  grid.SetCell(0, rowNo, std::to_string(rowNo));
  const char decimalSeparator = LocaleDecimalPoint();
  std::string text;
  for (std::size_t k = 0; k < ws.table.columns.size() && k < row.size(); ++k) {
    text.clear();
    AppendValueText(text, row[k], decimalSeparator);
    grid.SetCell(static_cast<int>(k) + 1, rowNo, text);
  }
  if (!ws.grid2Mode) {
    // Grid row rowNo's values, whichever way the page was emptied before.
    ws.gridValues.resize(static_cast<std::size_t>(rowNo));
    ws.gridValues.back() = std::move(row);
  }
  ++ws.gridRowNumber;
}

std::optional<TableNodeChoice> ChosenTableNode(const ObjectTree& tree, NodeId node) {
  if (!tree.Valid(node)) return std::nullopt;
  const int level = tree.Level(node);
  if (level < 3 || level > 5) return std::nullopt;
  // Up to the table, the partition's name gathered on the way.
  TableNodeChoice choice{node, ""};
  for (int k = level; k > 3; --k) {
    const std::string& text = tree.Node(choice.table).text;
    choice.partition = choice.partition.empty() ? text : text + "." + choice.partition;
    choice.table = tree.Node(choice.table).parent;
  }
  if (tree.Node(tree.Node(choice.table).parent).data != kCategoryTable) return std::nullopt;
  return choice;
}

void TreeView1Change(Workspace& ws, MainFormModel& form, Interaction& ui, NodeId node) {
  PrepareGrid(ws, form);
  form.StringGrid1.SetColCount(1);
  const ObjectTree& tree = form.TreeView1;
  const std::optional<TableNodeChoice> choice = ChosenTableNode(tree, node);
  if (!choice) return;
  if (!form.Button2Enabled) return;
  form.CheckBox3 = false;

  const std::int32_t objNo = tree.Node(choice->table).data;
  // The caption names the table even for a partition: exports take it as the
  // table's name. The read's report names the partition.
  form.Label8 = tree.Node(choice->table).text;
  ws.partitionName = choice->partition;
  const std::optional<TableToRead> table =
      choice->partition.empty() ? FindTableToRead(ws.dictionary, objNo)
                                : FindPartitionToRead(ws.dictionary, objNo, choice->partition);
  if (table) {
    form.Edit3 = std::to_string(objNo);
    form.Edit4 = std::to_string(table->dataObjectNo);
    form.Edit16 = std::to_string(table->tableIndex);
    ws.table = *table;
  } else {
    ws.table = TableToRead();
    ws.table.indexOrganized = form.Edit4 == "-10";
  }
  Button2Click(ws, form, ui);
  // A guessed table: the status line says what each column was taken for,
  // before the read's own words.
  if (const GuessedGroup* group = GuessedGroupOf(ws, objNo)) {
    const std::string guess = form.Label8 + " (" + std::to_string(group->rows) +
                              " rows, guessed): " + GuessedColumnsText(*group);
    form.Label9 = form.Label9.empty() ? guess : guess + " | " + form.Label9;
  }
}

void Button2Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  form.Button2Enabled = false;
  const bool exportRunning = ws.viewState == kViewExportRunning;
  if (!exportRunning) ws.fetchKind = 1;
  const std::int32_t objectNo = TextToInt(form.Edit3);
  std::int32_t dataObjectNo = TextToInt(form.Edit4);
  const std::int32_t tableIndex = TextToInt(form.Edit16);
  // The columns are always those of the object read: keeping the current ones
  // while viewState is 100 (which focus on "6 export data" sets too) decoded
  // the next table with the previous one's columns. A running export reads
  // the table it started from, whose columns these are.
  ws.table.columns = LoadColumnDefinitions(ws.dictionary, objectNo);
  PrepareGrid(ws, form);
  if (form.CheckBox2) {
    const std::optional<std::int64_t> chosen = ParseWhole(form.edit5);
    if (!chosen || *chosen < std::numeric_limits<std::int32_t>::min() ||
        *chosen > std::numeric_limits<std::int32_t>::max()) {
      ui.showMessage("\"" + form.edit5 + "\" is not a data object number");
      form.Button2Enabled = true;
      return;
    }
    dataObjectNo = static_cast<std::int32_t>(*chosen);
  }
  ws.blockList.clear();
  if (LoadTableData(ws, form, ui, objectNo, dataObjectNo, tableIndex) == 1) {
    ui.showMessage(ws.text(Msg::kGetTableId) + std::to_string(dataObjectNo) +
                   ws.text(Msg::kDataError));
    form.Button2Enabled = true;
    return;
  }
  form.Button2Enabled = true;
  ws.viewState = kViewTableShown;
}

void Button4Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  if (!form.Button4Enabled) return;
  StringGrid& grid = form.StringGrid1;
  for (int col = 0; col < grid.ColCount(); ++col) grid.SetCell(col, 1, "");
  grid.SetRowCount(2);
  ws.gridRowNumber = 1;
  const std::int32_t objectNo = TextToInt(form.Edit3);
  const std::int32_t dataObjectNo = TextToInt(form.Edit4);
  const std::int32_t tableIndex = TextToInt(form.Edit16);
  form.Button4Enabled = false;
  if (ws.nextBlockIndex >= static_cast<std::int64_t>(ws.blockList.size())) {
    EndOfList(form);
    return;
  }
  const WalkEnd end =
      WalkBlockList(ws, form, ui, objectNo, dataObjectNo, tableIndex, ws.nextBlockIndex);
  if (end == WalkEnd::kListEnd) {
    EndOfList(form);
    FinishRead(ws, form, ui);
  } else if (end == WalkEnd::kCancelled) {
    CancelledRead(ws, form);
  }
}

void Button3Enter(Workspace& ws) { ws.viewState = kViewExportRunning; }

void WorkspaceRowSink::addGridRow(const DecodedRow& row) { AddGridRow(ws_, form_, row); }

void WorkspaceRowSink::storeDictionaryRow(std::int32_t objectNo, const DecodedRow& row) {
  StoreDictionaryRow(ws_.dictionary, objectNo, row);
}

// A dump is written by its export job, never through the workspace's sink.
void WorkspaceRowSink::appendDumpRecord(Bytes) {}

}  // namespace kestrel

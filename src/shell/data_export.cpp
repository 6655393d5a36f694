// The data export command: destination question, then either the re-read of
// the table into its dump file or the page-by-page insert into the database.
#include "shell/data_export.h"

#include <optional>
#include <string_view>

#include "common/locale_decimal_point.h"
#include "common/trim.h"
#include "export/load_target.h"
#include "export/row_filter.h"
#include "shell/connect_dialog.h"
#include "shell/database_import.h"
#include "shell/forwarding_interaction.h"
#include "shell/gauge_interaction.h"
#include "shell/table_script_command.h"
#include "shell/table_view.h"
#include "shell/window_export.h"

namespace kestrel {
namespace {

// Forwards to the front end and counts the messages shown, so the command can
// tell whether the read it started has already reported a failure.
class CountingInteraction : public ForwardingInteraction {
 public:
  using ForwardingInteraction::ForwardingInteraction;
  int shown() const { return shown_; }

  void showMessage(const std::string& text) override {
    ++shown_;
    ForwardingInteraction::showMessage(text);
  }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    ++shown_;
    ForwardingInteraction::showMessageBox(caption, text);
  }

 private:
  int shown_ = 0;
};

// A whole decimal number with an optional sign, blanks around it allowed.
std::optional<std::int32_t> IntegerText(std::string_view text) {
  return ParseInt32(TrimControls(text));
}

// The success message of a table export, telling the blocks its read lost.
std::string SuccessText(const Workspace& ws, const MainFormModel& form) {
  std::string text = ws.text(Msg::kImportSuccess) + form.Label8;
  if (ws.readReport.lostAny()) text += " (" + LossText(ws.readReport) + ")";
  return text;
}

// The table selected in the tree into its dump file, through the dump job;
// the job tells a refused file and a dump that is not whole.
bool ExportToDumpFile(Workspace& ws, MainFormModel& form, CountingInteraction& ui) {
  const int messagesBefore = ui.shown();
  WindowExportPrompt prompt(ws, ui);
  WindowDumpReader reader(ws, form, ui, form.TreeView1.selected);
  const std::optional<DumpOutcome> dump = ExportTableDump(
      prompt, WindowExportTexts(ws), form.Label8, reader, kWindowDumpOptions, ws.log);
  if (!dump) return false;
  ws.dumpFileName = dump->path;
  if (dump->end == DumpEnd::kNotRead && ui.shown() == messagesBefore) {
    ui.showMessage("No table was read, so nothing was exported (select a table first)");
  }
  if (dump->end != DumpEnd::kWhole) return false;
  ui.showMessageBox(ws.text(Msg::kPrompt), SuccessText(ws, form));
  return true;
}

// Inserts the grid's rows, page after page, into the session's database, one
// batch and one commit per page. Returns false when a cell ended the walk with
// a conversion error (shown).
bool InsertPages(Workspace& ws, MainFormModel& form, Interaction& ui, const RowFilter& filter,
                 ExportOutcome& outcome) {
  PageInsert page(ws, form);
  const auto count = [&] {
    outcome.rowsInserted = page.inserted();
    outcome.rowsFailed = page.failed();
  };
  for (;;) {
    const int lastDataRow = form.StringGrid1.RowCount() - 2;
    for (int r = 1; r <= lastDataRow; ++r) {
      if (!filter.passes(form.StringGrid1, r)) {
        ++outcome.rowsSkipped;
        continue;
      }
      std::string conversionError;
      if (!page.add(r, &conversionError)) {
        count();
        ws.log.write("data export of " + form.Label8 + " ended at grid row " + std::to_string(r) +
                     ": " + conversionError);
        ui.showMessage(conversionError);
        return false;
      }
    }
    // The page's rows go in before the grid is refilled with the next page.
    page.flush();
    count();
    if (ws.cancelRequested) {
      // The user's cancel: the pages inserted so far stay, the rest is not read.
      const std::string text = "The export of " + form.Label8 +
                               " was cancelled: " + std::to_string(page.inserted()) +
                               " rows were inserted";
      ws.log.write(text);
      if (!ws.batchExport) ui.showMessage(text);
      return false;
    }
    if (!form.Button4Enabled) return true;
    ws.log.write("next5000row");
    Button4Click(ws, form, ui);
  }
}

// Before the first row goes in: when the target table holds rows, the user
// says whether to add to them or replace them. What the answer chose: append
// (nothing to set up), a replacement begun, or nothing (cancelled, or the
// staging table could not be made; told, and in outcome.stopReason).
enum class RowsThere { kLoad, kReplace, kStop };

RowsThere AskAboutRowsThere(Workspace& ws, MainFormModel& form, Interaction& ui,
                            std::optional<TableReplacement>& replacement,
                            std::int64_t& rowsThere, ExportOutcome& outcome) {
  const Result<std::int64_t> held = TargetTableRows(*ws.session, form.Label8);
  if (!held.ok()) {
    // Counting is only a question asked before loading: a session that cannot
    // answer it goes on as before.
    ws.log.write("rows of " + form.Label8 + " not counted: " + held.status().message());
    return RowsThere::kLoad;
  }
  rowsThere = held.value();
  if (rowsThere == 0) return RowsThere::kLoad;
  const std::string rows = std::to_string(rowsThere);
  const std::optional<std::size_t> answer = ui.askChoice(
      ws.text(Msg::kPrompt), FillIn(ws.text(Msg::kTableHoldsRows), form.Label8, rows),
      {ws.text(Msg::kAppend), ws.text(Msg::kReplace), ws.text(Msg::kCancel)});
  if (answer == 0u) return RowsThere::kLoad;
  if (answer == 1u) {
    replacement.emplace(*ws.session, form.Label8, ws.table.columns);
    const Status staged = replacement->begin();
    if (staged.ok()) return RowsThere::kReplace;
    replacement.reset();
    ws.log.write("data export of " + form.Label8 + " not begun: " + staged.message());
    outcome.stopReason = staged.message();
    ui.showMessage(staged.message());
    return RowsThere::kStop;
  }
  outcome.stopReason = FillIn(ws.text(Msg::kLoadCancelled), form.Label8, rows);
  form.Label9 = outcome.stopReason;
  ws.log.write("data export of " + form.Label8 + " cancelled: the table holds " + rows + " rows");
  return RowsThere::kStop;
}

void ExportToDatabase(Workspace& ws, MainFormModel& form, Interaction& ui, int filterColumn,
                      std::string_view filterValue, ExportOutcome& outcome) {
  if (!EnsureConnected(ws, ui)) return;
  ws.tableScript = kScriptRequest;
  Button5Click(ws, form, ui);
  std::optional<TableReplacement> replacement;
  std::int64_t rowsThere = 0;
  const RowsThere there = AskAboutRowsThere(ws, form, ui, replacement, rowsThere, outcome);
  if (there == RowsThere::kStop) return;
  const bool emptyPage = IntegerText(form.Edit2).value_or(0) < 1;
  if (replacement) {
    PrepareInsert(ws, TableReplacement::StagingCaption(form.Label8));
  } else {
    if (!(form.CheckBox5 && emptyPage)) CreateTargetTable(ws);
    PrepareInsert(ws, form);
  }
  Result<RowFilter> filter =
      RowFilter::Make(filterColumn, filterValue, form.CheckBox6, LocaleDecimalPoint());
  if (!filter.ok()) {
    if (replacement) (void)replacement->abandon();
    ui.showMessage(filter.status().message());
    return;
  }
  const bool inserted = InsertPages(ws, form, ui, filter.value(), outcome);
  if (replacement) {
    // Only a complete export takes the old rows' place: every row inserted
    // and no block lost; otherwise the staging table goes and they stay.
    std::string dropProblem;
    Status replaced = Status(StatusCode::kStopped, "the export did not complete");
    if (inserted && outcome.rowsFailed == 0 && !ws.readReport.lostAny()) {
      replaced = replacement->commit(&dropProblem);
    } else if (const Status dropped = replacement->abandon(); !dropped.ok()) {
      dropProblem = dropped.message();
    }
    if (!dropProblem.empty()) {
      ws.log.write("staging table of " + form.Label8 + " not dropped: " + dropProblem);
    }
    if (!replaced.ok()) {
      ws.log.write("data export of " + form.Label8 + ": old rows kept: " + replaced.message());
      outcome.stopReason =
          FillIn(ws.text(Msg::kOldRowsKept), form.Label8, std::to_string(rowsThere));
      form.Label9 = outcome.stopReason;
      if (!ws.batchExport) ui.showMessage(outcome.stopReason);
      return;
    }
    ws.log.write("data export of " + form.Label8 + ": its " + std::to_string(rowsThere) +
                 " old rows were replaced");
  }
  if (!inserted) return;
  outcome.completed = true;
  ws.log.write("data export of " + form.Label8 + ": " + std::to_string(outcome.rowsInserted) +
               " rows inserted, " + std::to_string(outcome.rowsFailed) + " failed, " +
               std::to_string(outcome.rowsSkipped) + " left out by the filter");
  if (!ws.batchExport) ui.showMessageBox(ws.text(Msg::kPrompt), SuccessText(ws, form));
}

}  // namespace

ExportOutcome ExportTableData(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction gauge(frontEnd, form);
  CountingInteraction ui(gauge);
  ExportOutcome outcome;
  form.Label9.clear();
  // The filter column is read first: a bad one ends the command before
  // anything is written.
  const std::optional<std::int32_t> filterColumn = IntegerText(form.Edit12);
  if (!filterColumn) {
    ui.showMessage("'" + form.Edit12 + "' is not a valid integer value");
    return outcome;
  }
  const std::string filterValue(TrimControls(form.Edit13));
  ws.viewState = kViewExportRunning;
  if (ws.fetchKind == 1) Button2Click(ws, form, ui);
  bool toDumpFile = false;
  if (!ws.batchExport) {
    // Backing out of the question (Esc) ends the command: it chooses neither.
    const std::optional<bool> answer =
        ui.askYesNoOrCancel(ws.text(Msg::kPrompt), ws.text(Msg::kDumpOrDatabase));
    if (!answer) return outcome;
    toDumpFile = *answer;
  }
  if (toDumpFile) {
    outcome.completed = ExportToDumpFile(ws, form, ui);
  } else {
    ExportToDatabase(ws, form, ui, *filterColumn, filterValue, outcome);
  }
  outcome.lostBlocks = ws.readReport.lostBlocks();
  return outcome;
}

}  // namespace kestrel

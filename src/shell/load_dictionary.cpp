// The "2 tables" run: the engine opens the files and reads the dictionary;
// the form shows which table is being read, the gauge its progress, and at
// the end the version, the character set and the users.
#include "shell/load_dictionary.h"

#include <string>

#include "engine/dictionary_load.h"
#include "engine/guessed_dictionary.h"
#include "shell/gauge_interaction.h"
#include "shell/object_tree_fill.h"
#include "shell/open_datafiles.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

// A dictionary table that lost blocks may hide users, tables or columns: the
// status line says which (each read's report is in the log already).
void ShowDictionaryLosses(const Workspace& ws, MainFormModel& form) {
  std::string text;
  for (const ReadReport& report : ws.finishedReports) {
    if (!report.dictionaryTable || report.lostBlocks() == 0) continue;
    text += (text.empty() ? "dictionary incomplete: " : "; ") + report.table + ": " +
            LostBlocksText(report);
  }
  if (!text.empty()) form.Label9 = text;
}

DictionaryLoadSettings SettingsFromForm(const Workspace& ws, const MainFormModel& form) {
  return {ReadSettingsFromForm(ws, form), form.CheckBox4};
}

}  // namespace

void LoadDictionary(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  GaugeInteraction ui(frontEnd, form);
  const OpenStage stage = OpenAndMapDatafiles(ws, OpenRequestFromForm(form), ui);
  // Once the block size is known the SYSTEM datafile stays the one of this run.
  if (stage != OpenStage::kNothingOpened) form.BitBtn1Enabled = false;
  if (stage != OpenStage::kComplete) return;

  // A second run after a complete load reads the dictionary again, so the
  // data commands stay off until it is whole.
  ws.dictionaryMode = true;
  ws.finishedReports.clear();  // the reports of this run's reads start here
  DictionaryLoadEvents events;
  events.tableStarts = [&](const TableToRead& table) {
    form.Edit3 = std::to_string(table.objectNo);
    form.Edit4 = std::to_string(table.dataObjectNo);
    form.Edit16 = std::to_string(table.tableIndex);
    ws.table.columns = table.columns;
    if (table.objectNo == kObjUser) PrepareGrid(ws, form);
  };
  events.progress = [&ui](int percent) { ui.progress(percent); };
  events.missingTable = [&ws, &ui](const DictionaryLoadFailure& failure) {
    ui.showMessage(ws.text(Msg::kGetTableId) + std::to_string(failure.dataObjectNo) +
                   ws.text(Msg::kDataError));
  };
  if (!ws.withoutSystemFile &&
      !LoadDictionaryTables(ws, SettingsFromForm(ws, form), ws.log, events, ws.finishedReports)
           .ok()) {
    return;
  }
  // Without the SYSTEM datafile the tables are the groups of table blocks.
  if (ws.withoutSystemFile) LoadGuessedDictionary(ws, ws.log);
  form.Label14 = ws.nlsRdbmsVersion + "|" + ws.nlsCharacterSet;
  AddUsersToTree(ws.dictionary, form.TreeView1);
  ShowDictionaryLosses(ws, form);
  if (!ws.guessedGroups.empty()) {
    form.Label9 = std::to_string(ws.guessedGroups.size()) + " tables guessed from their blocks (" +
                  kGuessedOwner + ")" + (form.Label9.empty() ? "" : "; " + form.Label9);
  }
  ws.dictionaryMode = false;
  form.CheckBox2Enabled = true;
  form.Button2Enabled = true;
  form.Button3Enabled = true;
  form.Button5Enabled = true;
}

}  // namespace kestrel

/*
 * Turns the main window's control events into changes on the form model and the workspace, with no
 * window involved. CreateMainForm sets the starting state. BitBtn1Click picks the SYSTEM datafile,
 * starts a fresh set and enables Button10, so that Button10Click can append user datafiles to
 * ListBox1. Edit2Enter and Edit2KeyPress collect typed keys; a match reveals the panel and sets
 * popupExists, which TreeView1MouseDown needs. The workspace's dictionaryMode, viewState,
 * accessKeys and table.columns are shared by these handlers.
 */
#include "shell/main_form_actions.h"

#include "i18n/message_table.h"
#include "shell/charset_table.h"

namespace kestrel {

bool IsChineseLangId(int langId) {
  return langId == 1028 || langId == 2052 || langId == 3076 || langId == 4100 || langId == 5124;
}

std::vector<std::pair<std::string, std::string>> MainWindowCaptions(const MessageList& m) {
  return {
      {"TForm1", MessageText(m, Msg::kMainCaption)},
      {"Label1", MessageText(m, Msg::kFileLabel)},
      {"Label6", MessageText(m, Msg::kXtype)},
      {"Label7", MessageText(m, Msg::kObid)},
      {"Label5", MessageText(m, Msg::kRecordNumber)},
      {"Label4", MessageText(m, Msg::kRows)},
      {"BitBtn1", MessageText(m, Msg::kOpenSystemFile)},
      {"Button10", MessageText(m, Msg::kAddUserFile)},
      {"Button1", MessageText(m, Msg::kTables)},
      {"BitBtn2", MessageText(m, Msg::kAbout)},
      {"Button4", MessageText(m, Msg::kNextRows)},
      {"Button5", MessageText(m, Msg::kExportScript)},
      {"Button3", MessageText(m, Msg::kExportData)},
      {"Button11", MessageText(m, Msg::kImportAll)},
  };
}

std::vector<std::pair<std::string, std::string>> AddedControlCaptions(const MessageList& m) {
  return {{"chknosystem", MessageText(m, Msg::kWithoutSystemFile)}};
}

// For example, 2052 gives the Chinese line and 1033, which is not in the list, gives the English
// one.
std::string ContactLine(int systemLangId) {
  if (IsChineseLangId(systemLangId)) {
    return std::string("KESTREL 开源项目 技术支持: ") + kContactAddress;
  }
  return std::string("KESTREL project support: ") + kContactAddress;
}

std::string LatestVersionLine() { return std::string("latest version: ") + kDownloadAddress; }

bool SetShortDateFormat(DateSettings& settings) {
  // The short date format is the program's own: the user's system settings
  // are never changed, so this cannot fail.
  settings.shortDateFormat = "yyyy-MM-dd";
  return true;
}

void CreateMainForm(Workspace& ws, MainFormModel& form, Interaction& ui) {
  // The settings are reset before SetShortDateFormat writes the program's format into them.
  ws.dateSettings = DateSettings{};
  form.CheckBox2Enabled = false;
  form.Edit3Visible = form.Edit4Visible = form.Edit16Visible = false;
  form.Label2 = ContactLine(ws.systemLangId);
  form.Label12 = LatestVersionLine();
  form.Edit14 = ws.settings.impConnect;
  form.GroupBox1Visible = false;
  form.Button2Visible = false;
  ws.dumpMode = false;
  ws.grid2Mode = false;
  // Leaves the tree with only the "USERS" root and no selection.
  form.TreeView1.Reset();
  ws.dictionaryMode = true;
  form.Button4Enabled = form.Button2Enabled = form.Button3Enabled = form.Button5Enabled = false;
  form.Label9.clear();
  ws.viewState = kViewIdle;
  // Adding user datafiles stays disabled until BitBtn1Click has taken a SYSTEM datafile.
  form.Button10Enabled = false;
  form.ListBox1.clear();
  if (!SetShortDateFormat(ws.dateSettings)) ui.showMessage(ws.text(Msg::kSetLocalInfoError));
  // Without the character-set table dumps carry character-set IDs 0.
  // A file that is there but cannot be used (a wrong key, empty, unreadable) is told too.
  std::vector<std::string> charsetProblems;
  // Any problems are collected here, and a message is shown only when CharsetLoadMessage returns
  // non-empty text.
  const Status charsetLoaded = LoadCharsetTable(ws, &charsetProblems);
  if (const std::string text = CharsetLoadMessage(charsetLoaded, charsetProblems); !text.empty()) {
    ui.showMessage(text);
  }
}

void BitBtn1Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  const std::vector<std::string> chosen = ui.chooseOpenFiles(form.openDialogTitle);
  // Cancelling the dialog leaves the earlier set and every control as they were.
  if (chosen.empty()) return;
  // Only the first chosen file is used as the SYSTEM datafile.
  form.Edit1 = chosen.front();
  ws.dictionaryMode = true;
  form.TreeView1.Reset();
  form.Button4Enabled = false;
  form.Label9.clear();
  // A running export keeps its view state; any other state goes back to idle.
  if (ws.viewState != kViewExportRunning) ws.viewState = kViewIdle;
  form.Button10Enabled = true;
  form.ListBox1.clear();
  // A fresh set: nothing of an earlier load can be read or exported until
  // "2 tables" has loaded this one.
  form.Button2Enabled = form.Button3Enabled = form.Button5Enabled = false;
  form.Label8.clear();
  form.StringGrid1.Clear();
  // The grid goes back to its empty shape of one column and two rows.
  form.StringGrid1.SetColCount(1);
  form.StringGrid1.SetRowCount(2);
  // Clearing the columns keeps the script and data commands from using the earlier table's
  // definitions.
  ws.table.columns.clear();
}

void Button10Click(Workspace& ws, MainFormModel& form, Interaction& ui) {
  form.openDialogTitle = ws.text(Msg::kChooseUserFile);
  // Each chosen path is appended in dialog order, and a path already in the list is added again.
  for (std::string& path : ui.chooseOpenFiles(form.openDialogTitle)) {
    form.ListBox1.push_back(std::move(path));
  }
}

void Edit2Enter(Workspace& ws) { ws.accessKeys.clear(); }

bool Edit2KeyPress(Workspace& ws, MainFormModel& form, char key) {
  // Keys accumulate from the point where Edit2Enter cleared them, and the whole sequence must
  // equal the code. After one wrong key, no match is possible until focus enters the box again.
  ws.accessKeys.push_back(key);
  // Once the panel is visible every key returns false, so the reveal happens only once.
  if (form.GroupBox1Visible || ws.accessKeys != ws.settings.accessCode) return false;
  form.GroupBox1Visible = true;
  form.Edit4Visible = true;
  form.CheckBox12Visible = true;
  form.popupExists = true;
  return true;
}

std::string AboutText(const MessageList& m) {
  const char kCr = '\r';
  // The lines are separated by CR alone; the fourth and sixth lines start with the literal
  // prefixes "4\" and "6\SERVICE: ".
  return MessageText(m, Msg::kPrompt) + kCr + MessageText(m, Msg::kAbout1) + kCr +
         MessageText(m, Msg::kAbout2) + kCr + "4\\" + MessageText(m, Msg::kDownloadNewVersion) +
         kCr + MessageText(m, Msg::kAbout5) + kCr + "6\\SERVICE: " + kContactAddress;
}

void TreeView1MouseDown(MainFormModel& form, bool rightButton) {
  // Cleared on every mouse-down, so a left click or an unsuitable node never leaves an earlier
  // true value.
  form.popupAutoOpen = false;
  if (!rightButton || !form.popupExists || !form.TreeView1.selected) return;
  const ObjectTree& tree = form.TreeView1;
  const NodeId node = *form.TreeView1.selected;
  // Only object nodes qualify; partition nodes sit one level deeper, at level 4, and are excluded.
  if (!tree.Valid(node) || tree.Level(node) != 3) return;
  // The parent is the category node, whose data is the object type. For example, a node under
  // "PROCEDURE" gives kCategoryProcedure, so the popup opens.
  const std::int32_t kind = tree.Node(tree.Node(node).parent).data;
  form.popupAutoOpen =
      kind == kCategoryProcedure || kind == kCategoryFunction || kind == kCategoryTrigger;
}

void CloseMainForm(Workspace& ws) {
  ws.table.columns.clear();
  ws.files.dataFiles.clear();
}

}  // namespace kestrel

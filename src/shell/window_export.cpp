// The export jobs' prompt, words and dump reads in the window.
#include "shell/window_export.h"

#include <filesystem>

#include "shell/table_view.h"

namespace kestrel {
namespace {

constexpr const char* kFolderTitle = "SAVE DIR";

// An empty path is never a folder; the error_code overload turns a filesystem failure into false
// instead of an exception.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

bool ChooseExportFolder(Workspace& ws, Interaction& ui) {
  // An exportDir that is no longer a folder is cleared first, so a cancel returns false with it
  // left empty, while a choice overwrites it.
  if (!IsFolder(ws.exportDir)) ws.exportDir.clear();
  const std::optional<std::string> folder = ui.chooseFolder(kFolderTitle);
  if (!folder) return false;
  ws.exportDir = *folder;
  return true;
}

bool WindowExportPrompt::askYesNo(const std::string& text) {
  return ui_.askYesNo(ws_.text(Msg::kPrompt), text);
}

std::optional<bool> WindowExportPrompt::askYesNoOrCancel(const std::string& text) {
  return ui_.askYesNoOrCancel(ws_.text(Msg::kPrompt), text);
}

// Goes through ChooseExportFolder so the chosen folder is also kept in exportDir; nullopt when the
// user cancels.
std::optional<std::string> WindowExportPrompt::chooseFolder() {
  if (!ChooseExportFolder(ws_, ui_)) return std::nullopt;
  return ws_.exportDir;
}

void WindowExportPrompt::tell(const std::string& text) { ui_.showMessage(text); }

void WindowExportPrompt::tellDone(const std::string& text) {
  ui_.showMessageBox(ws_.text(Msg::kPrompt), text);
}

// Brace initialisation is positional: these words must stay in the order of ExportTexts' members.
ExportTexts WindowExportTexts(const Workspace& ws) {
  return {ws.text(Msg::kImportSuccess), ws.text(Msg::kFileOpenError), ws.text(Msg::kBeginFromTable),
          ws.text(Msg::kToImport), ws.text(Msg::kDumpOrDatabase)};
}

void WindowDumpReader::readInto(TableDumpWriter& writer) {
  if (!node_) return;
  // Dump mode and the stream are set only around the selection's read, so its rows reach writer;
  // both are reset so later reads fill the grid and no pointer to writer outlives the call.
  ws_.dumpMode = true;
  ws_.dumpStream = &writer;
  TreeView1Change(ws_, form_, ui_, *node_);
  ws_.dumpStream = nullptr;
  ws_.dumpMode = false;
}

}  // namespace kestrel

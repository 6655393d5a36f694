// The data export command: destination question, dump file creation, the
// re-read of the table in dump mode and the report of how it went.
#include "export/data_export.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "export/dump_file.h"
#include "export/dump_writer.h"
#include "rows/table_view.h"
#include "shell/forwarding_interaction.h"

namespace kestrel {
namespace {

constexpr const char* kFolderTitle = "SAVE DIR";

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
bool IsInteger(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(" \t");
  std::size_t k = first;
  if (text[k] == '+' || text[k] == '-') ++k;
  if (k > last || last - k >= 10) return false;
  for (; k <= last; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  return true;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// What became of the dump after the read; reports everything but success.
bool DumpIsWhole(Workspace& ws, Interaction& ui, DumpFile& file, int messagesBefore,
                 int messagesNow) {
  if (!file.headerWritten && !file.failed()) {
    // The read did not start: no table is selected, or its block list could
    // not be built (already reported). An empty file helps nobody.
    file.close();
    std::error_code error;
    std::filesystem::remove(file.path(), error);
    ws.log.write("dump " + file.path() + ": no table was read, file removed");
    if (messagesNow == messagesBefore) {
      ui.showMessage("No table was read, so nothing was exported (select a table first)");
    }
    return false;
  }
  const bool stoppedEarly = file.headerWritten && !file.trailerWritten;
  // A read that stopped at an unreadable block still gets its trailer, so the
  // import tool can load the rows that were read.
  if (stoppedEarly && !file.failed()) WriteDumpTrailer(file);
  file.close();
  if (file.failed()) {
    ws.log.write("dump export failed: " + file.error());
    ui.showMessage("Export failed, the dump file is not usable: " + file.error());
    return false;
  }
  if (stoppedEarly) {
    ws.log.write("dump " + file.path() + " is incomplete: the table read stopped early");
    ui.showMessage("The dump file " + file.path() +
                   " is incomplete: reading the table stopped at a block that could not be "
                   "read; it holds the rows read before that block");
    return false;
  }
  return true;
}

void ExportToDumpFile(Workspace& ws, MainFormModel& form, CountingInteraction& ui) {
  if (!IsFolder(ws.exportDir)) ws.exportDir.clear();
  const std::optional<std::string> folder = ui.chooseFolder(kFolderTitle);
  if (!folder) return;
  ws.exportDir = *folder;
  ws.dumpMode = true;
  ws.dumpFileName = ws.exportDir + "/" + DumpFileNameFor(form.Label8);
  Result<std::unique_ptr<DumpFile>> created = DumpFile::Create(ws.dumpFileName);
  if (!created.ok()) {
    ws.log.write(created.status().message());
    ui.showMessage(ws.text(Msg::kFileOpenError));
    ws.dumpMode = false;
    return;
  }
  ws.dumpStream = std::move(created.value());

  const int messagesBefore = ui.shown();
  if (form.TreeView1.selected) TreeView1Change(ws, form, ui, *form.TreeView1.selected);
  ws.dumpMode = false;
  const std::unique_ptr<DumpFile> file = std::move(ws.dumpStream);
  if (!DumpIsWhole(ws, ui, *file, messagesBefore, ui.shown())) return;
  ui.showMessageBox(ws.text(Msg::kPrompt), ws.text(Msg::kImportSuccess) + form.Label8);
}

}  // namespace

std::string DumpFileNameFor(std::string_view tableCaption) {
  std::string name(tableCaption);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name.empty()) name = "_";
  if (name == "." || name == "..") name.assign(name.size(), '_');
  return name + ".dmp";
}

ExportOutcome ExportTableData(Workspace& ws, MainFormModel& form, Interaction& frontEnd) {
  CountingInteraction ui(frontEnd);
  ExportOutcome outcome;
  form.Label9.clear();
  // The filter column is read first, as the database destination needs it.
  if (!IsInteger(form.Edit12)) {
    ui.showMessage("'" + form.Edit12 + "' is not a valid integer value");
    return outcome;
  }
  ws.viewState = kViewExportRunning;
  if (ws.fetchKind == 1) Button2Click(ws, form, ui);
  const bool toDumpFile =
      !ws.batchExport && ui.askYesNo(ws.text(Msg::kPrompt), ws.text(Msg::kDumpOrDatabase));
  if (!toDumpFile) {
    ws.log.write("data export of " + form.Label8 + " to a database: not available yet");
    ui.showMessage("Export to a database is not available yet; click YES to export to a DMP file");
    return outcome;
  }
  ExportToDumpFile(ws, form, ui);
  return outcome;
}

}  // namespace kestrel

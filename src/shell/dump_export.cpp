// Creating, finishing and reporting a table's dump file.
#include "shell/dump_export.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "export/dump_file.h"
#include "shell/dump_writer.h"

namespace kestrel {
namespace {

constexpr const char* kFolderTitle = "SAVE DIR";

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// Closes and removes a dump file that must not be taken for a table's dump.
void RemoveDumpFile(const Workspace& ws, DumpFile& file, const std::string& why) {
  file.close();
  std::error_code error;
  std::filesystem::remove(file.path(), error);
  ws.log.write("dump " + file.path() + ": " + why + ", file removed");
}

}  // namespace

bool ChooseExportFolder(Workspace& ws, Interaction& ui) {
  if (!IsFolder(ws.exportDir)) ws.exportDir.clear();
  const std::optional<std::string> folder = ui.chooseFolder(kFolderTitle);
  if (!folder) return false;
  ws.exportDir = *folder;
  return true;
}

bool CreateTableDump(Workspace& ws, std::string_view tableCaption) {
  return CreateDumpFileNamed(ws, DumpFileNameFor(tableCaption));
}

bool CreateDumpFileNamed(Workspace& ws, const std::string& fileName) {
  ws.dumpFileName = ws.exportDir + "/" + fileName;
  Result<std::unique_ptr<DumpFile>> created = DumpFile::Create(ws.dumpFileName);
  if (!created.ok()) {
    ws.log.write(created.status().message());
    return false;
  }
  ws.dumpStream = std::move(created.value());
  return true;
}

DumpOutcome FinishTableDump(Workspace& ws) {
  const std::unique_ptr<DumpFile> file = std::move(ws.dumpStream);
  DumpOutcome outcome;
  if (!file) {
    outcome.end = DumpEnd::kNoTable;
    return outcome;
  }
  outcome.path = file->path();
  if (!file->headerWritten && !file->failed()) {
    // The read did not start: no table is selected, the node is no table, or
    // its block list could not be built (already reported). An empty file
    // helps nobody.
    RemoveDumpFile(ws, *file, "no table was read");
    outcome.end = DumpEnd::kNoTable;
    return outcome;
  }
  const bool stoppedEarly = file->headerWritten && !file->trailerWritten;
  if (stoppedEarly && ws.cancelRequested) {
    // A dump cut short by the user is not mistaken for a whole one later.
    RemoveDumpFile(ws, *file, "the export was cancelled");
    outcome.end = DumpEnd::kCancelled;
    return outcome;
  }
  // A read that stopped at an unreadable block still gets its trailer, so the
  // import tool can load the rows that were read.
  if (stoppedEarly && !file->failed()) WriteDumpTrailer(*file);
  file->close();
  if (file->failed()) {
    ws.log.write("dump export failed: " + file->error());
    outcome.end = DumpEnd::kFailed;
    outcome.error = file->error();
  } else if (stoppedEarly) {
    ws.log.write("dump " + file->path() + " is incomplete: the table read stopped early");
    outcome.end = DumpEnd::kIncomplete;
  }
  return outcome;
}

std::string DumpProblemMessage(const DumpOutcome& outcome) {
  switch (outcome.end) {
    case DumpEnd::kFailed:
      return "Export failed, the dump file is not usable: " + outcome.error;
    case DumpEnd::kIncomplete:
      return "The dump file " + outcome.path +
             " is incomplete: reading the table stopped at a block that could not be read; it "
             "holds the rows read before that block";
    case DumpEnd::kCancelled:
      return "The export was cancelled; the unfinished dump file " + outcome.path + " was removed";
    default:
      return "";
  }
}

}  // namespace kestrel

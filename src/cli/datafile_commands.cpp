#include "cli/datafile_commands.h"

#include <cstdio>
#include <string>

#include "cli/cli_interaction.h"
#include "datafile/segment_header.h"
#include "shell/open_datafiles.h"
#include "i18n/message_table.h"
#include "shell/workspace.h"

namespace kestrel::cli {
namespace {

void UsageError(const std::string& text) { PrintError(text); }

// Opens the datafiles named by --system/--user the way "2 tables" does.
// Returns false (the message already shown) when they cannot be opened.
bool OpenFromArgs(Workspace& ws, const Args& args, CliInteraction& ui) {
  UseEnglishMessages(ws);
  return OpenAndMapDatafiles(ws, OpenRequestFromArgs(args), ui) == OpenStage::kComplete;
}

// True when the opening steps of the run got every datafile open, whatever
// happened to the dictionary reads after them.
bool AllDatafilesOpen(const Workspace& ws, const MainFormModel& form) {
  if (form.BitBtn1Enabled || ws.files.dataFiles.size() != 1 + form.ListBox1.size()) return false;
  for (const Trddatafile& file : ws.files.dataFiles) {
    if (!file.stream.isOpen()) return false;
  }
  return true;
}

// "--file-assm FILE#=0|1": the space-management flag of a datafile, for reading
// extent maps of user datafiles before a dictionary can tell it.
bool ApplyAssmOverrides(Workspace& ws, const Args& args) {
  for (const std::string& item : args.values("--file-assm")) {
    const auto eq = item.find('=');
    const auto fileNo = ParseInteger(item.substr(0, eq));
    const std::string flag = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (!fileNo || (flag != "0" && flag != "1")) {
      UsageError("--file-assm takes FILE#=0 or FILE#=1, not " + item);
      return false;
    }
    for (Trddatafile& file : ws.files.dataFiles) {
      if (file.fileNo == *fileNo) file.assm = flag == "1" ? 1 : 0;
    }
  }
  return true;
}

}  // namespace

int RunInfo(const Args& args) {
  if (!args.value("--system") || !args.positionals().empty()) {
    UsageError("usage: kestrel-cli info --system FILE [--user FILE ...] [--full-scan]");
    return kExitUsage;
  }
  // The whole "2 tables" run, so the files' ASSM flags are the dictionary's
  // where it loads; the datafile lines are the command's result either way.
  Workspace ws;
  MainFormModel form = FormFromArgs(args);
  CliInteraction ui;
  const bool loaded = LoadDatabase(ws, form, ui);
  if (!AllDatafilesOpen(ws, form)) return kExitFailed;
  std::printf("block size: %d\n", ws.files.blockSize);
  std::printf("byte order: %s\n", ws.files.byteSwap ? "big-endian" : "little-endian");
  if (ws.bootstrapSegmentHeader) {
    std::printf("bootstrap segment header: file %d block %lld\n", ws.files.dataFiles[0].fileNo,
                static_cast<long long>(*ws.bootstrapSegmentHeader));
  }
  std::printf("datafiles: %zu\n", ws.files.dataFiles.size());
  std::printf("index\tfile#\tblocks\tassm\tpath\n");
  for (std::size_t i = 0; i < ws.files.dataFiles.size(); ++i) {
    const Trddatafile& file = ws.files.dataFiles[i];
    std::printf("%zu\t%d\t%lld\t%d\t%s\n", i, file.fileNo, static_cast<long long>(file.blockCount),
                file.assm, file.stream.path().c_str());
  }
  if (!loaded) {
    PrintError("the dictionary could not be loaded; character sets and version unknown");
    return kExitOk;
  }
  std::printf("character set: %s\n", ws.nlsCharacterSet.c_str());
  std::printf("national character set: %s\n", ws.nlsNcharCharacterSet.c_str());
  std::printf("version: %s\n", ws.nlsRdbmsVersion.c_str());
  return kExitOk;
}

int RunExtents(const Args& args) {
  const auto& positionals = args.positionals();
  std::optional<long long> fileNo, blockNo;
  if (positionals.size() == 2) {
    fileNo = ParseInteger(positionals[0]);
    blockNo = ParseInteger(positionals[1]);
  }
  if (!args.value("--system") || !fileNo || !blockNo || *blockNo < 0) {
    UsageError(
        "usage: kestrel-cli extents --system FILE [--user FILE ...] [--full-scan] "
        "[--file-assm FILE#=0|1] FILE# BLOCK#");
    return kExitUsage;
  }
  Workspace ws;
  CliInteraction ui;
  if (!OpenFromArgs(ws, args, ui)) return kExitFailed;
  if (!ApplyAssmOverrides(ws, args)) return kExitUsage;
  std::vector<std::string> lines;
  DatafileNotes notes;
  const int result =
      ReadSegmentExtents(ws.files, static_cast<std::int32_t>(*fileNo), *blockNo, lines, &notes);
  for (const std::string& note : notes) PrintError("note: " + note);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  if (result != 0) {
    std::fprintf(stderr, "%s%lld%s\n", ws.text(Msg::kGetTableId).c_str(), *fileNo,
                 ws.text(Msg::kDataError).c_str());
    std::fprintf(stderr, "the extent map at file %lld block %lld cannot be read in full\n", *fileNo,
                 *blockNo);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace kestrel::cli

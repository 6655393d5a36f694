#include "cli/database_session.h"

#include <cstdio>

#include "cli/read_reports.h"
#include "cli/terminal_text.h"
#include "shell/load_dictionary.h"
#include "engine/table_rows.h"

namespace kestrel::cli {

ArgSpec DatabaseArgSpec() {
  return {{"--system", "--user", "--file-assm"},
          {"--full-scan", "--skip-free-blocks", "--salvage"}};
}

std::optional<int> JobsFromArgs(const Args& args) {
  const auto text = args.value("--jobs");
  if (!text) return DefaultJobs();
  const auto number = ParseInteger(*text);
  if (!number || *number < 1 || *number > 256) return std::nullopt;
  return static_cast<int>(*number);
}

void PrintError(const std::string& text) {
  std::fprintf(stderr, "kestrel-cli: %s\n", TerminalText(text, true).c_str());
}

void UseEnglishMessages(Workspace& ws) {
  ws.messages = ws.englishMessages = BuildEnglishMessages();
}

OpenRequest OpenRequestFromArgs(const Args& args) {
  OpenRequest request;
  request.systemPath = args.value("--system").value_or("");
  request.userPaths = args.values("--user");
  request.fromSegmentHeaders = !args.flag("--full-scan");
  request.skipFreeBlocks = args.flag("--skip-free-blocks");
  return request;
}

MainFormModel FormFromArgs(const Args& args) {
  const OpenRequest request = OpenRequestFromArgs(args);
  MainFormModel form;
  form.Edit1 = request.systemPath;
  form.ListBox1 = request.userPaths;
  form.chkseghead = request.fromSegmentHeaders;
  form.CheckBox4 = request.skipFreeBlocks;
  form.chksalvage = args.flag("--salvage");
  return form;
}

bool LoadDatabase(Workspace& ws, MainFormModel& form, CliInteraction& ui) {
  UseEnglishMessages(ws);
  LoadDictionary(ws, form, ui);
  WarnDictionaryLosses(ws);
  // A load that stopped early leaves dictionaryMode set and has said why.
  if (ws.dictionaryMode && !ui.reportedFailure()) PrintError("the dictionary was not loaded");
  return !ws.dictionaryMode && !ui.reportedFailure();
}

}  // namespace kestrel::cli

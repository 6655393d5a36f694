// The dump command: loads the database, selects the table in the object tree
// as a click does, and runs the data export with Yes (dump file) and DIR as
// the folder answered.
#include "cli/dump_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/export_answers.h"
#include "cli/read_reports.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "shell/charset_table.h"
#include "shell/data_export.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDumpUsage =
    "usage: kestrel-cli dump --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "USER.TABLE|--obj N [--dropped] --dir DIR [--jobs N] [--report FILE]";

}  // namespace

ArgSpec DumpArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert({"--dir", "--obj", "--report", "--jobs"});
  spec.flags.insert("--dropped");
  return spec;
}

int RunDump(const Args& args) {
  const auto dir = args.value("--dir");
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  if (!target || !args.value("--system") || !dir) {
    if (!target) PrintError(why);
    PrintError(kDumpUsage);
    return kExitUsage;
  }
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    return kExitUsage;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(*dir, error)) {
    PrintError("no folder " + *dir);
    return kExitFailed;
  }

  Workspace ws;
  ws.readJobs = *jobs;
  MainFormModel form = FormFromArgs(args);
  form.CheckBox12 = args.flag("--dropped");
  // Yes to the dump file, DIR as the folder; the path is printed instead of
  // the success box.
  ExportAnswers ui({true}, *dir, std::nullopt, false);
  // The window loads the character-set table when it opens; without it the
  // dump is still written, with character-set IDs 0.
  std::vector<std::string> charsetProblems;
  const Status loaded = LoadCharsetTable(ws, &charsetProblems);
  for (const std::string& problem : charsetProblems) PrintError("warning: " + problem);
  if (!loaded.ok())
    PrintError("warning: " + loaded.message() + "; the dump gets character-set IDs 0");
  if (!LoadAndSelectTable(ws, form, ui, *target)) return kExitFailed;
  const std::size_t firstReport = ws.finishedReports.size();
  ExportTableData(ws, form, ui);
  if (!ui.succeeded() || ui.reportedFailure()) {
    return FinishWithReports(ws, args, kExitFailed, firstReport);
  }
  std::printf("%s\n", TerminalText(ws.dumpFileName).c_str());
  std::fflush(stdout);
  return FinishWithReports(ws, args, kExitOk, firstReport);
}

}  // namespace kestrel::cli

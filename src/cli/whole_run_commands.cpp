// load-all and dump-all: load the database, select the first table of the run
// as a click does, and run Button11Click with Yes to "begin from table …",
// then No (database) or Yes (dump files into --dir).
#include "cli/whole_run_commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/export_answers.h"
#include "cli/load_command.h"
#include "cli/read_reports.h"
#include "cli/table_selection.h"
#include "shell/charset_table.h"
#include "shell/whole_run_export.h"

namespace kestrel::cli {
namespace {

constexpr const char* kLoadAllUsage =
    "usage: kestrel-cli load-all --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks]\n"
    "       USER.TABLE|--obj N [--dropped] --db SERVER [--db-user U] [--password-file F]\n"
    "       [--filter-col N --filter VALUE [--filter-date]] [--skip-empty] [--log-detail]\n";
constexpr const char* kDumpAllUsage =
    "usage: kestrel-cli dump-all --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks]\n"
    "       USER.TABLE|--obj N [--dropped] --dir DIR [--imp-file F | --imp CONNECT] [--jobs N]\n"
    "  --imp-file F   run imp for each dump file with the connect string on F's first line\n"
    "  --imp CONNECT  the same with the connect string given here (it holds the password,\n"
    "                 which every local user can then read: prefer --imp-file)\n";

// Runs the whole-run export from the selected table; exit status from what
// it reported.
int RunWholeRun(Workspace& ws, MainFormModel& form, ExportAnswers& ui, const TableTarget& target,
                const Args& args) {
  if (!LoadAndSelectTable(ws, form, ui, target)) return kExitFailed;
  const std::size_t firstReport = ws.finishedReports.size();
  Button11Click(ws, form, ui);
  std::fflush(stdout);
  const bool whole = ui.succeeded() && !ui.reportedFailure();
  return FinishWithReports(ws, args, whole ? kExitOk : kExitFailed, firstReport);
}

}  // namespace


ArgSpec DumpAllArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert({"--obj", "--dir", "--imp", "--imp-file", "--jobs"});
  AddReportOption(spec);
  spec.flags.insert("--dropped");
  return spec;
}

int RunLoadAll(const Args& args) {
  int exitStatus = kExitOk;
  auto request = ReadLoadRequest(args, kLoadAllUsage, exitStatus);
  if (!request) return exitStatus;
  Workspace ws;
  MainFormModel& form = request->form;
  const ConnectAnswer& connect = request->connect;
  // Yes to "be sure begin from table …", No (the database) to the destination.
  ExportAnswers ui({true, false}, std::nullopt, connect, true);
  const int status = RunWholeRun(ws, form, ui, request->target, args);
  if (ui.connectFailed()) {
    PrintError("not connected to " + connect.server + "; the reason is in the event log in " +
               ws.log.folder());
  }
  return status;
}

int RunDumpAll(const Args& args) {
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  const auto dir = args.value("--dir");
  if (!target || !args.value("--system") || !dir ||
      (args.value("--imp") && args.value("--imp-file"))) {
    if (!target) PrintError(why);
    std::fputs(kDumpAllUsage, stderr);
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
  if (auto file = args.value("--imp-file")) {
    const auto connect = FirstLineOf(*file);
    if (!connect) {
      PrintError("cannot read the connect string file " + *file);
      return kExitFailed;
    }
    form.CheckBox9 = true;
    form.Edit14 = *connect;
  } else if (auto connect = args.value("--imp")) {
    form.CheckBox9 = true;
    form.Edit14 = *connect;
  }
  std::vector<std::string> charsetProblems;
  const Status loaded = LoadCharsetTable(ws, &charsetProblems);
  for (const std::string& problem : charsetProblems) PrintError("warning: " + problem);
  if (!loaded.ok())
    PrintError("warning: " + loaded.message() + "; the dumps get character-set IDs 0");
  // Yes to "be sure begin from table …", Yes (dump files) and DIR as the folder.
  ExportAnswers ui({true, true}, *dir, std::nullopt, true);
  return RunWholeRun(ws, form, ui, *target, args);
}

}  // namespace kestrel::cli

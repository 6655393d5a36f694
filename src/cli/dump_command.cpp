// The dump command: the dump job writes DIR/TABLE.dmp from the engine's read
// of the table's stored rows, with as many threads as asked, in table order.
#include "cli/dump_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/table_exports.h"
#include "cli/terminal_text.h"
#include "export/table_dump_job.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDumpUsage =
    "usage: kestrel-cli dump --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "[--deleted] USER.TABLE|--obj N [--dropped] --dir DIR [--jobs N] [--report FILE]";

}  // namespace

ArgSyntax DumpArgSyntax() {
  // Starts from the shared database options and adds the dump's own value options and flags.
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert({"--dir", "--obj", "--report", "--jobs", "--columns"});
  syntax.flags.insert({"--dropped", "--deleted"});
  return syntax;
}

int RunDump(const Args& args) {
  const auto dir = args.value("--dir");
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  // A bad target prints its reason before the usage line; a missing --dir or datafile option
  // prints only the usage line.
  if (!target || !NamesDatafiles(args) || !dir) {
    if (!target) PrintError(why);
    PrintError(kDumpUsage);
    return kExitUsage;
  }
  int exitStatus = kExitOk;
  // When no thread count comes back, the status left in exitStatus is returned as it is, kExitOk
  // unless DumpJobsInto changed it.
  const std::optional<int> jobs = DumpJobsInto(args, *dir, exitStatus);
  if (!jobs) return exitStatus;

  OpenedDatabase opened;
  // Set on opened before the database is opened and the table read.
  opened.deletedRows = args.flag("--deleted");
  const std::vector<std::string> charsetTable = CharsetTableOrWarn(opened);
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  std::string caption;
  auto table = FindTargetTable(opened, *target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  // The scripted prompt answers the export's questions with dump files written into DIR.
  ScriptedPrompt prompt(/*toDumpFiles=*/true, *dir);
  TableDumpRead reader(opened, *table, caption, *jobs, charsetTable);
  const std::optional<DumpOutcome> outcome =
      ExportTableDump(prompt, CliExportTexts(opened), caption, reader, kCliDumpOptions, opened.log);
  // A nullopt outcome counts as not read. Not read and a refused file exit 1 without the reports;
  // any end other than whole exits 1 after the reports are finished.
  switch (outcome ? outcome->end : DumpEnd::kNotRead) {
    case DumpEnd::kNotRead:
    case DumpEnd::kFileRefused:
      return kExitFailed;
    case DumpEnd::kWhole:
      break;
    default:  // told by the job
      return FinishWithReports(opened.reports, nullptr, args, kExitFailed);
  }
  // Only a whole dump logs success and prints the file's path, flushed to stdout before the
  // reports are written.
  opened.log.write(opened.text(Msg::kImportSuccess) + caption);
  std::printf("%s\n", TerminalText(outcome->path).c_str());
  std::fflush(stdout);
  return FinishWithReports(opened.reports, nullptr, args, kExitOk);
}

}  // namespace kestrel::cli

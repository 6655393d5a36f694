// The dump command: the engine reads the table's stored rows straight into
// DIR/TABLE.dmp, with as many threads as asked, in the table's order.
#include "cli/dump_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/table_exports.h"
#include "cli/terminal_text.h"
#include "export/dump_names.h"

namespace kestrel::cli {
namespace {

constexpr const char* kDumpUsage =
    "usage: kestrel-cli dump --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks] "
    "[--deleted] USER.TABLE|--obj N [--dropped] --dir DIR [--jobs N] [--report FILE]";

}  // namespace

ArgSyntax DumpArgSyntax() {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert({"--dir", "--obj", "--report", "--jobs", "--columns"});
  syntax.flags.insert({"--dropped", "--deleted"});
  return syntax;
}

int RunDump(const Args& args) {
  const auto dir = args.value("--dir");
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  if (!target || !NamesDatafiles(args) || !dir) {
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

  OpenedDatabase opened;
  opened.deletedRows = args.flag("--deleted");
  const std::vector<std::string> charsetTable = CharsetTableOrWarn(opened);
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  std::string caption;
  auto table = FindTargetTable(opened, *target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  const std::string path = *dir + "/" + DumpFileNameFor(caption);
  const DumpResult result = DumpTable(opened, *table, caption, path, *jobs, charsetTable);
  switch (result.end) {
    case DumpEnd::kNotListed:
      return kExitFailed;
    case DumpEnd::kFileRefused:
      PrintError(opened.text(Msg::kFileOpenError) + ": " + result.error);
      return kExitFailed;
    case DumpEnd::kWriteFailed:
      PrintError("Export failed, the dump file is not usable: " + result.error);
      return FinishWithReports(opened.reports, nullptr, args, kExitFailed);
    case DumpEnd::kWritten:
      break;
  }
  std::printf("%s\n", TerminalText(path).c_str());
  std::fflush(stdout);
  return FinishWithReports(opened.reports, nullptr, args, kExitOk);
}

}  // namespace kestrel::cli

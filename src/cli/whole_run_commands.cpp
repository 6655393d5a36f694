// load-all and dump-all: the named table and every later table of its user
// (in the order the dictionary lists them), each read by the engine into the database or into a
// dump file of its own; dump-all then runs the import tool once per file.
#include "cli/whole_run_commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/connect_answer.h"
#include "cli/database_session.h"
#include "cli/load_command.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/table_exports.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "common/trim.h"
#include "dictionary/dictionary_queries.h"
#include "export/dump_names.h"
#include "export/import_tool.h"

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

struct RunTable {
  std::string caption;  // the table's name
  TableToRead table;
};

// The named table and the user's tables after it in name order; nullopt
// with the reason printed when the table is not found.
std::optional<std::vector<RunTable>> TablesFromTarget(const OpenedDatabase& opened,
                                                      const TableTarget& target, bool dropped) {
  const Trdsysobjects* first = FindTargetObject(opened, target, dropped);
  if (!first) return std::nullopt;
  std::vector<RunTable> run;
  bool reached = false;
  for (const Trdsysobjects* object :
       ObjectsOfUser(opened.db.dictionary, first->ownerNo, kObjectTypeTable, dropped)) {
    reached = reached || object == first;
    if (!reached) continue;
    if (auto table = FindTableToRead(opened.db.dictionary, object->objNo)) {
      run.push_back({object->name, std::move(*table)});
    } else {
      PrintError("no TAB$ entry for " + object->name + "; passed over");
    }
  }
  return run;
}

// The run's end: "success" on standard output, or what went wrong with
// single tables on stderr; then the tables' reports.
int FinishRun(const OpenedDatabase& opened, const Args& args,
              const std::vector<std::string>& problems, const std::vector<std::string>& renamed) {
  std::string renames;
  for (const std::string& line : renamed) renames += "\n" + line;
  if (!problems.empty()) {
    std::string text = "The export ended, but not every table is complete:";
    for (const std::string& problem : problems) text += "\n" + problem;
    PrintError(text + renames);
  } else {
    std::printf("%s%s\n", opened.text(Msg::kImportSuccess).c_str(), renames.c_str());
  }
  std::fflush(stdout);
  return FinishWithReports(opened.reports, nullptr, args, problems.empty() ? kExitOk : kExitFailed);
}

std::string LostBlocksProblem(const std::string& caption, std::int64_t lost) {
  return caption + ": " + LostBlocksText(lost) + " (see the log)";
}

}  // namespace

ArgSyntax DumpAllArgSyntax() {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert({"--obj", "--dir", "--imp", "--imp-file", "--jobs"});
  AddReportOption(syntax);
  syntax.flags.insert("--dropped");
  return syntax;
}

int RunLoadAll(const Args& args) {
  int exitStatus = kExitOk;
  auto request = ReadLoadRequest(args, kLoadAllUsage, exitStatus);
  if (!request) return exitStatus;
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  auto run = TablesFromTarget(opened, request->target, args.flag("--dropped"));
  if (!run) return kExitFailed;
  const std::optional<RowFilter> filter = FilterFromArgs(args);
  if (!filter) return kExitFailed;
  // One connection for the whole run.
  const std::unique_ptr<ServerSession> session = ConnectSession(request->connect, opened);
  if (!session) return kExitFailed;

  const LoadSettings settings = LoadSettingsFromArgs(args, *filter, DefaultJobs());
  std::vector<std::string> problems;
  for (RunTable& entry : *run) {
    const LoadResult result = LoadTable(opened, *session, entry.table, entry.caption, settings);
    if (!result.listed) {
      problems.push_back(entry.caption + ": its blocks could not be listed (see the log)");
      continue;
    }
    std::fprintf(stderr, "%s: %lld rows inserted, %lld failed, %lld left out by the filter\n",
                 TerminalText(entry.table.name).c_str(), static_cast<long long>(result.inserted),
                 static_cast<long long>(result.failed), static_cast<long long>(result.skipped));
    if (result.lostBlocks > 0)
      problems.push_back(LostBlocksProblem(entry.caption, result.lostBlocks));
    if (result.failed > 0) {
      problems.push_back(entry.caption + ": " + std::to_string(result.failed) +
                         " rows could not be inserted (see the log)");
    } else if (!result.whole) {
      problems.push_back(entry.caption +
                         ": the export did not complete: " + result.conversionError);
    }
  }
  return FinishRun(opened, args, problems, {});
}

int RunDumpAll(const Args& args) {
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  const auto dir = args.value("--dir");
  if (!target || !NamesDatafiles(args) || !dir ||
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
  std::optional<std::string> impConnect = args.value("--imp");
  if (auto file = args.value("--imp-file")) {
    impConnect = FirstLineOf(*file);
    if (!impConnect) {
      PrintError("cannot read the connect string file " + *file);
      return kExitFailed;
    }
  }

  OpenedDatabase opened;
  const std::vector<std::string> charsetTable = CharsetTableOrWarn(opened);
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  auto run = TablesFromTarget(opened, *target, args.flag("--dropped"));
  if (!run) return kExitFailed;

  std::vector<std::string> written;   // the dump files, in order
  std::vector<std::string> renamed;   // tables whose file name an earlier table took
  std::set<std::string> takenNames;   // file names this run has used
  std::vector<std::string> problems;  // what went wrong with single tables
  for (RunTable& entry : *run) {
    const std::string fileName = UniqueDumpFileName(entry.caption, takenNames);
    const std::string path = *dir + "/" + fileName;
    const DumpResult result =
        DumpTable(opened, entry.table, entry.caption, path, *jobs, charsetTable);
    if (result.end == DumpEnd::kFileRefused || result.end == DumpEnd::kWriteFailed) {
      // A disk that refuses one file refuses the next: the run ends here.
      PrintError(result.end == DumpEnd::kFileRefused
                     ? opened.text(Msg::kFileOpenError) + ": " + result.error
                     : "Export failed, the dump file is not usable: " + result.error);
      return FinishWithReports(opened.reports, nullptr, args, kExitFailed);
    }
    if (result.end == DumpEnd::kNotListed) {
      problems.push_back(entry.caption + ": its blocks could not be listed (see the log)");
      continue;
    }
    written.push_back(path);
    std::fprintf(stderr, "%s\n", TerminalText(path).c_str());
    if (const std::string usual = DumpFileNameFor(entry.caption); fileName != usual) {
      renamed.push_back(entry.caption + ": written to " + fileName + ", as an earlier table of " +
                        "this run was written to " + usual);
    }
    if (result.lostBlocks > 0)
      problems.push_back(LostBlocksProblem(entry.caption, result.lostBlocks));
  }
  if (impConnect) {
    // The import tool's exit status is logged, not judged: imp reports its
    // own errors. A file it could not be started for is a problem.
    const std::string connect(TrimControls(*impConnect));
    for (const std::string& path : written) {
      Result<int> ran = RunImportTool(connect, path);
      if (ran.ok()) {
        opened.log.write("imp " + path + " ended with status " + std::to_string(ran.value()));
      } else {
        opened.log.write("imp not run for " + path + ": " + ran.status().message());
        problems.push_back(path + ": the import tool was not run: " + ran.status().message());
      }
    }
  }
  return FinishRun(opened, args, problems, renamed);
}

}  // namespace kestrel::cli

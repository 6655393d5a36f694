// load-all and dump-all: the named table and every later table of its user
// (in the order the dictionary lists them), each read by the engine into the database or into a
// dump file of its own; dump-all then runs the import tool once per file.
#include "cli/whole_run_commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/connect_answer.h"
#include "cli/database_session.h"
#include "cli/load_command.h"
#include "cli/opened_database.h"
#include "cli/postgres_load_command.h"
#include "db/postgres_connection.h"
#include "cli/read_reports.h"
#include "cli/table_exports.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "dictionary/dictionary_queries.h"
#include "export/load_target.h"
#include "export/whole_run_export.h"

namespace kestrel::cli {
namespace {

constexpr const char* kLoadAllUsage =
    "usage: kestrel-cli load-all --system FILE [--user FILE ...] [--full-scan] "
    "[--skip-free-blocks]\n"
    "       USER.TABLE|--obj N [--dropped] --db SERVER [--db-user U] [--password-file F]\n"
    "       [--filter-col N --filter VALUE [--filter-date]] [--skip-empty] [--log-detail]\n"
    "       [--if-exists append|replace|skip]   (applied to every table of the run)\n"
    "       [--schema NAME]   (PostgreSQL: the schema every table goes into)\n";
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
       TablesOfUser(opened.db.dictionary, first->ownerNo, dropped)) {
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

// The run's tables on the command line; one is exported by the engine's read.
class UserTables : public WholeRunTables {
 public:
  UserTables(OpenedDatabase& opened, std::vector<RunTable>& run) : opened_(opened), run_(run) {}
  std::size_t count() const override { return run_.size(); }
  std::string caption(std::size_t k) const override { return run_[k].caption; }
  // A run goes to one destination: the other is never asked for.
  DumpOutcome dump(std::size_t, const std::string&) override { return {}; }
  TableLoadOutcome load(std::size_t) override { return {}; }

 protected:
  OpenedDatabase& opened_;
  std::vector<RunTable>& run_;
};

// dump-all: each table into its dump file, its path printed on stderr.
class DumpedTables : public UserTables {
 public:
  DumpedTables(OpenedDatabase& opened, std::vector<RunTable>& run, int jobs,
               const std::vector<std::string>& charsetTable, std::optional<std::string> connect)
      : UserTables(opened, run),
        jobs_(jobs),
        charsetTable_(charsetTable),
        connect_(std::move(connect)) {}

  DumpOutcome dump(std::size_t k, const std::string& path) override {
    TableDumpRead reader(opened_, run_[k].table, run_[k].caption, jobs_, charsetTable_);
    const DumpOutcome outcome = DumpTable(path, reader, kCliDumpOptions, opened_.log);
    if (outcome.end == DumpEnd::kWhole) {
      opened_.log.write(opened_.text(Msg::kImportSuccess) + run_[k].caption);
      std::fprintf(stderr, "%s\n", TerminalText(path).c_str());
    }
    return outcome;
  }
  std::optional<std::string> importConnect() const override { return connect_; }

 private:
  int jobs_;
  const std::vector<std::string>& charsetTable_;
  std::optional<std::string> connect_;
};

// load-all: each table into the one session, what went in printed on stderr.
class LoadedTables : public UserTables {
 public:
  LoadedTables(OpenedDatabase& opened, std::vector<RunTable>& run, DatabaseSession& session,
               const LoadSettings& settings)
      : UserTables(opened, run), session_(session), settings_(settings) {}

  TableLoadOutcome load(std::size_t k) override {
    RunTable& entry = run_[k];
    const LoadResult result = LoadTable(opened_, session_, entry.table, entry.caption, settings_);
    TableLoadOutcome load;
    if (result.refused) {
      // Rows arrived after the run's own check: the table is one of its problems.
      load.stopReason = RefusalText(TerminalText(entry.table.name), TerminalText(entry.caption),
                                    result.targetRows);
      return load;
    }
    load.listed = result.listed;
    if (!result.listed) return load;
    if (result.passedOver) {
      std::fprintf(stderr, "%s: passed over, the target table %s already holds %lld rows\n",
                   TerminalText(entry.table.name).c_str(), TerminalText(entry.caption).c_str(),
                   static_cast<long long>(result.targetRows));
      load.completed = true;
      return load;
    }
    std::fprintf(stderr, "%s: %lld rows inserted, %lld failed, %lld left out by the filter\n",
                 TerminalText(entry.table.name).c_str(), static_cast<long long>(result.inserted),
                 static_cast<long long>(result.failed), static_cast<long long>(result.skipped));
    if (result.replaced) {
      std::fprintf(stderr, "%s: its %lld old rows were replaced\n",
                   TerminalText(entry.caption).c_str(), static_cast<long long>(result.targetRows));
    }
    load.completed = result.whole && result.replaceProblem.empty();
    load.failedRows = result.failed;
    load.lostBlocks = result.lostBlocks;
    load.stopReason =
        result.replaceProblem.empty() ? result.conversionError : result.replaceProblem;
    return load;
  }

 private:
  DatabaseSession& session_;
  const LoadSettings& settings_;
};

// Without --if-exists, a run whose target tables already hold rows is refused
// before any table is read: each such table is named. False when one is (or
// cannot be counted).
bool NoTargetHoldsRows(OpenedDatabase& opened, DatabaseSession& session,
                       const std::vector<RunTable>& run) {
  bool none = true;
  for (const RunTable& entry : run) {
    const Result<std::int64_t> held = TargetTableRows(session, entry.caption);
    if (!held.ok()) {
      PrintError("cannot count the rows of the target table " + TerminalText(entry.caption) +
                 ": " + held.status().message());
      none = false;
    } else if (held.value() > 0) {
      const std::string text =
          RefusalText(TerminalText(entry.table.name), TerminalText(entry.caption), held.value());
      opened.log.write(text);
      PrintError(text);
      none = false;
    }
  }
  return none;
}

// The job's options on the command line: its own wording of a refused file,
// an unlisted table and an import tool that could not be started.
WholeRunOptions CliRunOptions(const OpenedDatabase& opened, const std::vector<RunTable>& run) {
  WholeRunOptions options;
  options.texts = CliExportTexts(opened);
  if (!run.empty()) options.startTable = run.front().caption;
  options.dump = kCliDumpOptions;
  options.unlistedTableIsProblem = true;
  options.importProblemNamesFile = true;
  return options;
}

// The run's exit status, after the tables' reports.
int FinishRun(const OpenedDatabase& opened, const Args& args, WholeRunEnd end) {
  return FinishWithReports(opened.reports, nullptr, args,
                           end == WholeRunEnd::kDone ? kExitOk : kExitFailed);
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
  if (IsPostgresServer(request->connect.server)) {
    const bool dropped = args.flag("--dropped");
    const TableTarget target = request->target;
    return RunPostgresLoadAll(
        args, *request,
        [&target, dropped](const OpenedDatabase& opened)
            -> std::optional<std::vector<PgRunTable>> {
          auto run = TablesFromTarget(opened, target, dropped);
          if (!run) return std::nullopt;
          std::vector<PgRunTable> tables;
          for (RunTable& table : *run) tables.push_back({table.caption, std::move(table.table)});
          return tables;
        },
        DefaultJobs());
  }
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  auto run = TablesFromTarget(opened, request->target, args.flag("--dropped"));
  if (!run) return kExitFailed;
  const std::optional<RowFilter> filter = FilterFromArgs(args);
  if (!filter) return kExitFailed;
  // One connection for the whole run.
  const std::unique_ptr<ServerSession> session = ConnectSession(request->connect, opened);
  if (!session) return kExitFailed;

  LoadSettings settings = LoadSettingsFromArgs(args, *filter, DefaultJobs());
  settings.ifExists = request->ifExists;
  if (settings.ifExists == IfRowsExist::kAsk && !NoTargetHoldsRows(opened, *session, *run)) {
    return kExitFailed;
  }
  ScriptedPrompt prompt(/*toDumpFiles=*/false, "");
  LoadedTables tables(opened, *run, *session, settings);
  return FinishRun(opened, args,
                   RunWholeExport(prompt, tables, CliRunOptions(opened, *run), opened.log));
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
  int exitStatus = kExitOk;
  const std::optional<int> jobs = DumpJobsInto(args, *dir, exitStatus);
  if (!jobs) return exitStatus;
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

  ScriptedPrompt prompt(/*toDumpFiles=*/true, *dir);
  DumpedTables tables(opened, *run, *jobs, charsetTable, impConnect);
  return FinishRun(opened, args,
                   RunWholeExport(prompt, tables, CliRunOptions(opened, *run), opened.log));
}

}  // namespace kestrel::cli

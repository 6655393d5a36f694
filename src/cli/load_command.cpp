// The load command: the engine reads the table and its rows go into the
// database as they come, a batch per commit; then what was done is reported.
#include "cli/load_command.h"

#include <cstdio>
#include <optional>

#include "cli/connect_answer.h"
#include "cli/database_session.h"
#include "cli/opened_database.h"
#include "cli/postgres_load_command.h"
#include "cli/read_reports.h"
#include "cli/table_exports.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "db/postgres_connection.h"

namespace kestrel::cli {

// ReadLoadRequest prints these lines between the command's usage and the --if-exists lines. The
// header exports them, so every caller of ReadLoadRequest shows the same connection options.
const char* const kConnectionUsage =
    "  --db SERVER          the connection dialog's server: sqlite:PATH, odbc:CONNECTION\n"
    "                       or HOST:PORT:SID; or a PostgreSQL server as libpq names it\n"
    "                       (postgresql://USER@HOST:PORT/DATABASE or key=value pairs):\n"
    "                       the table is made there (in the schema of its Oracle owner,\n"
    "                       or --schema NAME, which must exist) and its rows go in by COPY;\n"
    "                       libpq's own $PGPASSWORD and ~/.pgpass serve as well\n"
    "  --db-user U          the user name (default: none, the server's own default)\n"
    "  --password-file F    the password is the first line of F; without it the\n"
    "                       password is $KESTREL_DB_PASSWORD (default: none). It is\n"
    "                       never taken from the command line\n";

// Printed last in the usage text. Without --if-exists the request keeps kAsk, and a target already
// holding rows then makes the load come back refused.
const char* const kIfExistsUsage =
    "  --if-exists WHAT     when the target table already holds rows: append adds the\n"
    "                       rows to them, replace puts the rows loaded in their place\n"
    "                       (only once every row went in; a load that fails keeps\n"
    "                       them), skip leaves the table alone. Without it such a\n"
    "                       load is refused\n";

namespace {

// Only the head of load's usage: ReadLoadRequest appends the connection and --if-exists lines,
// which is why this text ends with a newline.
constexpr const char* kLoadUsage =
    "usage: kestrel-cli load --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks]\n"
    "       USER.TABLE|--obj N [--dropped] --db SERVER [--db-user U] [--password-file F]\n"
    "       [--filter-col N --filter VALUE [--filter-date]] [--skip-empty] [--log-detail]\n"
    "       [--if-exists append|replace|skip] [--jobs N] [--report FILE] [--schema NAME]\n";

}  // namespace

// load-all's option set plus --jobs, which RunLoad reads through JobsFromArgs, and --columns,
// which OpenDatafilesFromArgs reads when the datafiles are opened.
ArgSyntax LoadArgSyntax() {
  ArgSyntax syntax = LoadAllArgSyntax();
  syntax.valueOptions.insert({"--jobs", "--columns"});
  return syntax;
}

// The database options plus the target, connection, filter and --if-exists value options, the four
// flags, and the report option shared with other table reads.
ArgSyntax LoadAllArgSyntax() {
  ArgSyntax syntax = DatabaseArgSyntax();
  syntax.valueOptions.insert(
      {"--obj", "--db", "--db-user", "--password-file", "--filter-col", "--filter",
       "--if-exists", "--schema"});
  syntax.flags.insert({"--dropped", "--filter-date", "--skip-empty", "--log-detail"});
  AddReportOption(syntax);
  return syntax;
}

// Checks run in a fixed order: target, datafiles and --db; then the --if-exists word; then
// --filter-col; last the connection answers. Every failure before the connection is exit 2, while
// a failed connection answer is exit 1.
std::optional<LoadRequest> ReadLoadRequest(const Args& args, const char* usage, int& exitStatus) {
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  // Only a missing target prints its own reason; a missing datafile option or --db prints just the
  // three usage parts.
  if (!target || !NamesDatafiles(args) || !args.value("--db")) {
    if (!target) PrintError(why);
    std::fprintf(stderr, "%s%s%s", usage, kConnectionUsage, kIfExistsUsage);
    exitStatus = kExitUsage;
    return std::nullopt;
  }
  IfRowsExist ifExists = IfRowsExist::kAsk;
  if (auto word = args.value("--if-exists")) {
    const std::optional<IfRowsExist> parsed = ParseIfRowsExist(*word);
    if (!parsed) {
      PrintError("--if-exists takes append, replace or skip");
      exitStatus = kExitUsage;
      return std::nullopt;
    }
    ifExists = *parsed;
  }
  // Only checks that the value parses as a decimal; the filter itself is built later by
  // FilterFromArgs in RunLoad.
  if (auto column = args.value("--filter-col"); column && !ParseDecimal<long long>(*column)) {
    PrintError("--filter-col takes a grid column number (1 is the first table column)");
    exitStatus = kExitUsage;
    return std::nullopt;
  }
  // The same why string is reused for the connection's reason, and this happens before any
  // datafile is opened.
  auto connect = ConnectAnswerFromArgs(args, why);
  if (!connect) {
    PrintError(why);
    exitStatus = kExitFailed;
    return std::nullopt;
  }
  return LoadRequest{*target, std::move(*connect), ifExists};
}

// Works in order: request, jobs, the PostgreSQL branch, opening the database, the table, the
// filter, the session, then the load and its report lines.
int RunLoad(const Args& args) {
  int exitStatus = kExitOk;
  auto request = ReadLoadRequest(args, kLoadUsage, exitStatus);
  if (!request) return exitStatus;
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    return kExitUsage;
  }
  // PostgreSQL servers are handed off before any datafile is opened here, and RunPostgresLoad does
  // the rest with the same args and request.
  if (IsPostgresServer(request->connect.server)) return RunPostgresLoad(args, *request, *jobs);
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  std::string caption;
  // caption receives TABLE or TABLE:PARTITION for the messages below; --dropped looks in the
  // recycle bin.
  auto table = FindTargetTable(opened, request->target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  const std::optional<RowFilter> filter = FilterFromArgs(args);
  if (!filter) return kExitFailed;
  // The session is opened only after the table and filter are found, so a wrong target or filter
  // never opens a connection.
  const std::unique_ptr<ServerSession> session = ConnectSession(request->connect, opened);
  if (!session) return kExitFailed;

  LoadSettings settings = LoadSettingsFromArgs(args, *filter, *jobs);
  // The request's --if-exists answer overrides whatever LoadSettingsFromArgs put in the settings.
  settings.ifExists = request->ifExists;
  const LoadResult result = LoadTable(opened, *session, *table, caption, settings);
  // Refused means the target already holds result.targetRows rows and no --if-exists said what to
  // do; exit 1 without a count line.
  if (result.refused) {
    PrintError(RefusalText(TerminalText(table->name), TerminalText(caption), result.targetRows));
    return kExitFailed;
  }
  // When listed is false no blocks were loaded, so the command exits 1 without printing counts or
  // finishing the reports.
  if (!result.listed) return kExitFailed;
  // With --if-exists skip a target holding rows is a success: the line goes to stdout, the reports
  // are still finished, and the exit status is 0.
  if (result.passedOver) {
    std::printf("%s: passed over, the target table %s already holds %lld rows\n",
                TerminalText(table->name).c_str(), TerminalText(caption).c_str(),
                static_cast<long long>(result.targetRows));
    std::fflush(stdout);
    return FinishWithReports(opened.reports, nullptr, args, kExitOk);
  }
  std::printf("%s: %lld rows inserted, %lld failed, %lld left out by the filter\n",
              TerminalText(table->name).c_str(), static_cast<long long>(result.inserted),
              static_cast<long long>(result.failed), static_cast<long long>(result.skipped));
  if (result.failed > 0) {
    PrintError(std::to_string(result.failed) +
               " rows could not be inserted; each is in the event log in " + opened.log.folder());
  }
  if (!result.whole) PrintError(result.conversionError);
  if (result.replaced) {
    std::printf("%s: its %lld old rows were replaced\n", TerminalText(caption).c_str(),
                static_cast<long long>(result.targetRows));
  }
  if (!result.replaceProblem.empty()) PrintError(TerminalText(result.replaceProblem));
  std::fflush(stdout);
  // Exit 0 only when the read was whole, no row failed and any replace went through; otherwise
  // exit 1, after every line above has been printed.
  const bool complete = result.whole && result.failed == 0 && result.replaceProblem.empty();
  return FinishWithReports(opened.reports, nullptr, args, complete ? kExitOk : kExitFailed);
}

}  // namespace kestrel::cli

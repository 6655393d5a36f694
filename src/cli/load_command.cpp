// The load command: loads the database, selects the table as a click does,
// answers No (the database) to the destination question and the connection
// dialog from the options, and reports what the export did.
#include "cli/load_command.h"

#include <cstdio>
#include <optional>

#include "cli/database_session.h"
#include "cli/export_answers.h"
#include "cli/read_reports.h"
#include "cli/table_selection.h"
#include "shell/data_export.h"

namespace kestrel::cli {

const char* const kConnectionUsage =
    "  --db SERVER          the connection dialog's server: sqlite:PATH, odbc:CONNECTION\n"
    "                       or HOST:PORT:SID\n"
    "  --db-user U          the user name (default: none, the server's own default)\n"
    "  --password-file F    the password is the first line of F; without it the\n"
    "                       password is $KESTREL_DB_PASSWORD (default: none). It is\n"
    "                       never taken from the command line\n";

namespace {

constexpr const char* kLoadUsage =
    "usage: kestrel-cli load --system FILE [--user FILE ...] [--full-scan] [--skip-free-blocks]\n"
    "       USER.TABLE|--obj N [--dropped] --db SERVER [--db-user U] [--password-file F]\n"
    "       [--filter-col N --filter VALUE [--filter-date]] [--skip-empty] [--log-detail]\n";

// "USER.TABLE" of the selected table node (its category's parent is the user).
std::string QualifiedName(const ObjectTree& tree, NodeId table) {
  const NodeId category = tree.Node(table).parent;
  const NodeId user = tree.Node(category).parent;
  return tree.Node(user).text + "." + tree.Node(table).text;
}

}  // namespace

ArgSpec LoadArgSpec() {
  ArgSpec spec = DatabaseArgSpec();
  spec.valueOptions.insert(
      {"--obj", "--db", "--db-user", "--password-file", "--filter-col", "--filter"});
  spec.flags.insert({"--dropped", "--filter-date", "--skip-empty", "--log-detail"});
  AddReportOption(spec);
  return spec;
}

bool ApplyLoadOptions(const Args& args, MainFormModel& form, std::string& why) {
  form.CheckBox12 = args.flag("--dropped");
  if (auto column = args.value("--filter-col")) {
    if (!ParseInteger(*column)) {
      why = "--filter-col takes a grid column number (1 is the first table column)";
      return false;
    }
    form.Edit12 = *column;
  }
  if (auto value = args.value("--filter")) form.Edit13 = *value;
  form.CheckBox6 = args.flag("--filter-date");
  form.CheckBox5 = args.flag("--skip-empty");
  form.logdetail = args.flag("--log-detail");
  return true;
}

std::optional<LoadRequest> ReadLoadRequest(const Args& args, const char* usage, int& exitStatus) {
  std::string why;
  const auto target = TableTargetFromArgs(args, why);
  if (!target || !args.value("--system") || !args.value("--db")) {
    if (!target) PrintError(why);
    std::fprintf(stderr, "%s%s", usage, kConnectionUsage);
    exitStatus = kExitUsage;
    return std::nullopt;
  }
  MainFormModel form = FormFromArgs(args);
  if (!ApplyLoadOptions(args, form, why)) {
    PrintError(why);
    exitStatus = kExitUsage;
    return std::nullopt;
  }
  auto connect = ConnectAnswerFromArgs(args, why);
  if (!connect) {
    PrintError(why);
    exitStatus = kExitFailed;
    return std::nullopt;
  }
  return LoadRequest{*target, std::move(form), std::move(*connect)};
}

int RunLoad(const Args& args) {
  int exitStatus = kExitOk;
  auto request = ReadLoadRequest(args, kLoadUsage, exitStatus);
  if (!request) return exitStatus;
  Workspace ws;
  MainFormModel& form = request->form;
  const ConnectAnswer& connect = request->connect;
  // No to "dump file?" chooses the database; the summary replaces the success box.
  ExportAnswers ui({false}, std::nullopt, connect, false);
  const auto table = LoadAndSelectTable(ws, form, ui, request->target);
  if (!table) return kExitFailed;

  const std::size_t firstReport = ws.finishedReports.size();
  const ExportOutcome outcome = ExportTableData(ws, form, ui);
  if (!ws.dbConnectOk) {
    PrintError("not connected to " + connect.server + "; the reason is in the event log in " +
               ws.log.folder());
    return kExitFailed;
  }
  std::printf(
      "%s: %lld rows inserted, %lld failed, %lld left out by the filter\n",
      QualifiedName(form.TreeView1, *table).c_str(), static_cast<long long>(outcome.rowsInserted),
      static_cast<long long>(outcome.rowsFailed), static_cast<long long>(outcome.rowsSkipped));
  if (outcome.rowsFailed > 0) {
    PrintError(std::to_string(outcome.rowsFailed) +
               " rows could not be inserted; each is in the event log in " + ws.log.folder());
  }
  if (!outcome.completed && !ui.reportedFailure()) PrintError("the export did not complete");
  std::fflush(stdout);
  const bool whole = outcome.completed && outcome.rowsFailed == 0 && !ui.reportedFailure();
  return FinishWithReports(ws, args, whole ? kExitOk : kExitFailed, firstReport);
}

}  // namespace kestrel::cli

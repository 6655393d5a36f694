// The load command: the engine reads the table and its rows go into the
// database as they come, a batch per commit; then what was done is reported.
#include "cli/load_command.h"

#include <cstdio>
#include <optional>

#include "cli/database_session.h"
#include "cli/export_answers.h"
#include "cli/opened_database.h"
#include "cli/read_reports.h"
#include "cli/table_selection.h"
#include "cli/terminal_text.h"
#include "common/locale_decimal_point.h"
#include "common/trim.h"
#include "db/odbc_session.h"
#include "db/server_session.h"
#include "export/insert_statement.h"
#include "export/row_filter.h"
#include "export/row_insert.h"
#include "export/table_script.h"
#include "shell/settings.h"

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
    "       [--filter-col N --filter VALUE [--filter-date]] [--skip-empty] [--log-detail]\n"
    "       [--jobs N] [--report FILE]\n";

}  // namespace

ArgSpec LoadArgSpec() {
  ArgSpec spec = LoadAllArgSpec();
  spec.valueOptions.insert("--jobs");
  return spec;
}

ArgSpec LoadAllArgSpec() {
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

namespace {

// The rows of a table inserted into the session as they are read, a batch
// of kPageRows rows per commit; the filter leaves rows out first. With
// --skip-empty the table is created only once a row has been read.
class LoadSink : public RowBatchSink {
 public:
  LoadSink(DatabaseSession& session, const TableToRead& table, std::string caption,
           std::string script, const RowFilter& filter, InsertLog log, const EventLog& events,
           bool createFirst)
      : session_(session),
        table_(table),
        caption_(std::move(caption)),
        script_(std::move(script)),
        filter_(filter),
        events_(events),
        insert_(session, table.columns, std::move(log), LocaleDecimalPoint()) {
    if (createFirst) createTable();
  }

  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }

  bool takeRun(RunOutput& run) override {
    for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
      if (!created_) createTable();
      ++rowNo_;
      if (!filter_.passes(row, rowNo_)) {
        ++skipped_;
        continue;
      }
      if (!insert_.add(rowNo_, row, &conversionError_)) {
        events_.write("data export of " + table_.name + " ended at row " +
                      std::to_string(rowNo_) + ": " + conversionError_);
        return false;
      }
      if (++pending_ >= kPageRows) {
        insert_.flush();
        pending_ = 0;
      }
    }
    return true;
  }

  void finish() { insert_.flush(); }
  const RowBatchInsert& insert() const { return insert_; }
  std::int64_t skipped() const { return skipped_; }
  const std::string& conversionError() const { return conversionError_; }

 private:
  // The CREATE TABLE (an error is logged: an existing table keeps its rows),
  // then the insert statement, prepared once for every batch.
  void createTable() {
    created_ = true;
    session_.close();
    session_.clearSql();
    session_.addSqlLine(script_);
    if (Status status = session_.execute(); !status.ok()) {
      events_.write("create table not done (an existing table is kept): " + status.message());
    }
    session_.close();
    session_.clearSql();
    session_.addSqlLine(InsertStatement(caption_, table_.columns));
  }

  DatabaseSession& session_;
  const TableToRead& table_;
  std::string caption_;
  std::string script_;
  const RowFilter& filter_;
  const EventLog& events_;
  RowBatchInsert insert_;
  bool created_ = false;
  std::int64_t rowNo_ = 0;
  std::int64_t pending_ = 0;
  std::int64_t skipped_ = 0;
  std::string conversionError_;
};

// --filter-col N --filter VALUE [--filter-date] as the export's row filter.
std::optional<RowFilter> FilterFromArgs(const Args& args) {
  const std::string columnText = args.value("--filter-col").value_or("1");
  const std::optional<std::int32_t> column = ParseInt32(TrimControls(columnText));
  if (!column) {
    PrintError("'" + columnText + "' is not a valid integer value");
    return std::nullopt;
  }
  Result<RowFilter> filter =
      RowFilter::Make(*column, TrimControls(args.value("--filter").value_or("0")),
                      args.flag("--filter-date"), LocaleDecimalPoint());
  if (!filter.ok()) {
    PrintError(filter.status().message());
    return std::nullopt;
  }
  return std::move(filter.value());
}

}  // namespace

int RunLoad(const Args& args) {
  int exitStatus = kExitOk;
  auto request = ReadLoadRequest(args, kLoadUsage, exitStatus);
  if (!request) return exitStatus;
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    return kExitUsage;
  }
  const ConnectAnswer& connect = request->connect;
  OpenedDatabase opened;
  if (!OpenDatabaseFromArgs(args, opened)) return kExitFailed;
  std::string caption;
  const auto table = FindTargetTable(opened, request->target, args.flag("--dropped"), &caption);
  if (!table) return kExitFailed;
  const std::optional<RowFilter> filter = FilterFromArgs(args);
  if (!filter) return kExitFailed;
  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, *table, report, blocks)) return kExitFailed;

  ServerSession session(Settings::FromEnvironment().odbcDriver);
  session.setServer(connect.server);
  session.setUser(connect.user);
  session.setPassword(connect.password);
  const std::string serverShown = ServerTextForMessages(connect.server);
  if (const Status status = session.connect(); !status.ok()) {
    opened.log.write("connection to database " + serverShown + " as " + connect.user +
                     " failed: " + status.message());
    std::fprintf(stderr, "%s\n", kConnectionFailure);
    PrintError("not connected to " + serverShown + "; the reason is in the event log in " +
               opened.log.folder());
    return kExitFailed;
  }
  opened.log.write("connected to database " + serverShown + " as " + connect.user);

  ScriptNotes notes;
  std::string script = TableScript(caption, table->columns, ScriptForm::kScript, &notes);
  LogScriptNotes(opened.log, notes);
  std::int64_t blocksDone = 0;
  InsertLog log;
  log.log = &opened.log;
  log.messages = &opened.messages;
  log.tableName = caption;
  log.detail = args.flag("--log-detail");
  log.progress = [&] {
    return blocks.empty() ? 100 : static_cast<int>(blocksDone * 100 / std::ssize(blocks));
  };
  LoadSink sink(session, *table, caption, std::move(script), *filter, std::move(log), opened.log,
                !args.flag("--skip-empty"));
  RowReadSettings settings = opened.readSettings(*jobs);
  settings.progress = [&blocksDone](std::int64_t done, std::int64_t) { blocksDone = done; };
  const bool whole = ReadTableRows(opened.db.files, *table, blocks, settings, opened.log,
                                   opened.messages, report, sink);
  sink.finish();
  report.finished = true;
  opened.log.write("read report " + report.summary());
  opened.reports.push_back(report);

  const RowBatchInsert& insert = sink.insert();
  opened.log.write("data export of " + caption + ": " + std::to_string(insert.inserted()) +
                   " rows inserted, " + std::to_string(insert.failed()) + " failed, " +
                   std::to_string(sink.skipped()) + " left out by the filter");
  std::printf("%s: %lld rows inserted, %lld failed, %lld left out by the filter\n",
              TerminalText(table->name).c_str(), static_cast<long long>(insert.inserted()),
              static_cast<long long>(insert.failed()), static_cast<long long>(sink.skipped()));
  if (insert.failed() > 0) {
    PrintError(std::to_string(insert.failed()) +
               " rows could not be inserted; each is in the event log in " + opened.log.folder());
  }
  if (!whole) PrintError(sink.conversionError());
  std::fflush(stdout);
  const bool complete = whole && insert.failed() == 0;
  return FinishWithReports(opened.reports, nullptr, args, complete ? kExitOk : kExitFailed);
}

}  // namespace kestrel::cli

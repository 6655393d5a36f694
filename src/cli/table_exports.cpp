/*
 * Loads tables from the datafiles into a database session and holds helpers shared by the export
 * commands. LoadTable weighs the target's row count against --if-exists and, for replace, stages a
 * new table. It then reads the table's blocks into a LoadSink, which creates the target as
 * CreateWhen says, filters rows and inserts them in batches of kPageRows. After the read, the
 * replacement is committed or abandoned, and the counts go into LoadResult and the event log. The
 * other helpers connect the session, build the filter and settings from the arguments, check dump
 * folders, load the charset table and feed dump writers.
 */
#include "cli/table_exports.h"

#include <cstdio>
#include <filesystem>

#include "cli/database_session.h"
#include "common/locale_decimal_point.h"
#include "common/trim.h"
#include "db/odbc_session.h"
#include "export/charset_file.h"
#include "export/insert_statement.h"
#include "export/load_target.h"
#include "export/row_insert.h"
#include "export/table_script.h"
#include "common/settings.h"

namespace kestrel::cli {
namespace {

// When the sink creates the table it inserts into: before the first row is
// read, once a row has been read (--skip-empty), or never (it is there).
enum class CreateWhen { kFirst, kWithFirstRow, kNever };

// The rows of a table inserted into the session as they are read, a batch
// of kPageRows rows per commit; the filter leaves rows out first.
class LoadSink : public RowBatchSink {
 public:
  // kFirst creates the table at once, so even a table with no rows is made. kNever only prepares
  // the insert into an existing table. kWithFirstRow waits for takeRun to see a row.
  LoadSink(DatabaseSession& session, const TableToRead& table, std::string caption,
           std::string script, const RowFilter& filter, InsertLog log, const EventLog& events,
           CreateWhen create)
      : session_(session),
        table_(table),
        caption_(std::move(caption)),
        script_(std::move(script)),
        filter_(filter),
        events_(events),
        insert_(session, table.columns, std::move(log)) {
    if (create == CreateWhen::kFirst) createTable();
    if (create == CreateWhen::kNever) prepareInsert();
  }

  // Each run collects its rows in a KeptRows; takeRun's cast relies on startRun having made it.
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }

  bool takeRun(RunOutput& run) override {
    for (const DecodedRow& row : static_cast<KeptRows&>(run).rows) {
      // With kWithFirstRow the table is made at the first row read, even when the filter then
      // leaves that row out.
      if (!created_) createTable();
      // Every row read is counted, filtered or not, so the filter and the insert log see its
      // position in the table.
      ++rowNo_;
      if (!filter_.passes(row, rowNo_)) {
        ++skipped_;
        continue;
      }
      // A row that cannot be converted stops the whole read, because takeRun returns false.
      if (!insert_.add(rowNo_, row, &conversionError_)) {
        events_.write("data export of " + table_.name + " ended at row " + std::to_string(rowNo_) +
                      ": " + conversionError_);
        return false;
      }
      // A batch goes out every kPageRows inserted rows; the last partial batch waits for finish.
      if (++pending_ >= kPageRows) {
        insert_.flush();
        pending_ = 0;
      }
    }
    return true;
  }

  // Must run after the read, or the rows since the last full batch are never sent.
  void finish() { insert_.flush(); }
  const RowBatchInsert& insert() const { return insert_; }
  std::int64_t skipped() const { return skipped_; }
  const std::string& conversionError() const { return conversionError_; }

 private:
  // The CREATE TABLE (an error is logged: an existing table keeps its rows),
  // then the insert statement, prepared once for every batch.
  void createTable() {
    created_ = true;
    // The session's SQL is replaced by the CREATE script; a failed CREATE is only logged, since
    // the target may already exist.
    session_.close();
    session_.clearSql();
    session_.addSqlLine(script_);
    if (Status status = session_.execute(); !status.ok()) {
      events_.write("create table not done (an existing table is kept): " + status.message());
    }
    prepareInsert();
  }

  void prepareInsert() {
    // Marks the table as made, so a kNever sink never runs the CREATE script.
    created_ = true;
    session_.close();
    session_.clearSql();
    session_.addSqlLine(InsertStatement(caption_, table_.columns));
  }

  DatabaseSession& session_;
  // table_, filter_ and events_ are references; what they name must outlive the sink, as
  // LoadTable's locals do.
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

}  // namespace

std::unique_ptr<ServerSession> ConnectSession(const ConnectAnswer& connect,
                                              const OpenedDatabase& opened) {
  // The ODBC driver comes from the environment settings each time a session is made.
  auto session = std::make_unique<ServerSession>(Settings::FromEnvironment().odbcDriver);
  session->setServer(connect.server);
  session->setUser(connect.user);
  session->setPassword(connect.password);
  // An "odbc:" server text may carry a password of its own.
  const std::string serverShown = ServerTextForMessages(connect.server);
  if (const Status status = session->connect(); !status.ok()) {
    opened.log.write("connection to database " + serverShown + " as " + connect.user +
                     " failed: " + status.message());
    // stderr gets only the fixed failure text and a pointer to the log; the reason itself goes to
    // the event log.
    std::fprintf(stderr, "%s\n", kConnectionFailure);
    PrintError("not connected to " + serverShown + "; the reason is in the event log in " +
               opened.log.folder());
    return nullptr;
  }
  opened.log.write("connected to database " + serverShown + " as " + connect.user);
  return session;
}

// --filter-col N --filter VALUE [--filter-date] as the export's row filter.
std::optional<RowFilter> FilterFromArgs(const Args& args) {
  // Without options the filter uses column 1 and the value "0".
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

LoadSettings LoadSettingsFromArgs(const Args& args, const RowFilter& filter, int jobs) {
  LoadSettings settings;
  // Keeps a pointer to the caller's filter, which must outlive the settings; ifExists is not set
  // here.
  settings.filter = &filter;
  settings.skipEmpty = args.flag("--skip-empty");
  settings.logDetail = args.flag("--log-detail");
  settings.jobs = jobs;
  return settings;
}

std::string RefusalText(const std::string& tableName, const std::string& caption,
                        std::int64_t rows) {
  return tableName + ": the target table " + caption + " already holds " + std::to_string(rows) +
         " rows; say --if-exists append, replace or skip";
}

LoadResult LoadTable(OpenedDatabase& opened, DatabaseSession& session, TableToRead& table,
                     const std::string& caption, const LoadSettings& settings) {
  LoadResult result;
  // The target first: a load refused or passed over reads and writes nothing.
  const Result<std::int64_t> held = TargetTableRows(session, caption);
  if (!held.ok()) {
    opened.log.write("data export of " + caption + ": " + held.status().message());
    PrintError("cannot count the rows of the target table " + caption + ": " +
               held.status().message());
    return result;
  }
  result.targetRows = held.value();
  // A refusal reads, writes and prints nothing here; only refused and targetRows are set.
  if (result.targetRows > 0 && settings.ifExists == IfRowsExist::kAsk) {
    result.refused = true;
    return result;
  }
  // A passed-over table counts as listed and whole, so it does not fail the run.
  if (result.targetRows > 0 && settings.ifExists == IfRowsExist::kSkip) {
    opened.log.write("data export of " + caption + " passed over: the target table holds " +
                     std::to_string(result.targetRows) + " rows");
    result.listed = true;
    result.whole = true;
    result.passedOver = true;
    return result;
  }
  std::optional<TableReplacement> replacement;
  if (result.targetRows > 0 && settings.ifExists == IfRowsExist::kReplace) {
    // The replacement begins before the read and is abandoned if the blocks cannot be listed.
    replacement.emplace(session, caption, table.columns);
    if (const Status staged = replacement->begin(); !staged.ok()) {
      opened.log.write("data export of " + caption + " not begun: " + staged.message());
      PrintError("cannot replace the rows of " + caption + ": " + staged.message());
      return result;
    }
  }
  ReadReport report;
  std::vector<std::int64_t> blocks;
  if (!ListBlocksOf(opened, table, report, blocks)) {
    if (replacement) (void)replacement->abandon();
    return result;
  }
  result.listed = true;

  // Replacing, the rows go into the staging table the replacement made.
  const std::string insertCaption =
      replacement ? TableReplacement::StagingCaption(caption) : caption;
  ScriptNotes notes;
  std::string script = TableScript(insertCaption, table.columns, ScriptForm::kScript, &notes);
  LogScriptNotes(opened.log, notes);
  std::int64_t blocksDone = 0;
  InsertLog log;
  log.log = &opened.log;
  log.insertRowError = opened.text(Msg::kInsertRowError);
  log.tableName = caption;
  log.detail = settings.logDetail;
  log.progress = [&] {
    // For example, 30 of 120 blocks gives 25; an empty block list reports 100. blocksDone is
    // updated by the read's progress callback.
    return blocks.empty() ? 100 : static_cast<int>(blocksDone * 100 / std::ssize(blocks));
  };
  // Used when the settings carry no filter; static, so the sink's reference stays valid.
  static const RowFilter kNoFilter;
  // Replacing never creates a table, because begin has already made the staging table.
  const CreateWhen create = replacement          ? CreateWhen::kNever
                            : settings.skipEmpty ? CreateWhen::kWithFirstRow
                                                 : CreateWhen::kFirst;
  LoadSink sink(session, table, insertCaption, std::move(script),
                settings.filter ? *settings.filter : kNoFilter, std::move(log), opened.log,
                create);
  RowReadSettings read = opened.readSettings(settings.jobs);
  read.progress = [&blocksDone](std::int64_t done, std::int64_t) { blocksDone = done; };
  result.whole = ReadTableRows(opened.db.files, table, blocks, read, opened.log, report, sink).ok();
  sink.finish();
  report.finished = true;
  opened.log.write("read report " + report.summary());
  result.lostBlocks = report.lostBlocks();
  opened.reports.push_back(std::move(report));

  result.inserted = sink.insert().inserted();
  result.failed = sink.insert().failed();
  result.skipped = sink.skipped();
  result.conversionError = sink.conversionError();
  opened.log.write("data export of " + caption + ": " + std::to_string(result.inserted) +
                   " rows inserted, " + std::to_string(result.failed) + " failed, " +
                   std::to_string(result.skipped) + " left out by the filter");
  if (replacement) {
    // Only a complete load takes the old rows' place: every row read, none
    // refused by the database, no block lost.
    Status replaced = Status::Ok();
    std::string dropProblem;
    // The commit needs all three conditions. Otherwise the reason is "did not complete", or "lost
    // blocks" when the read and inserts were fine.
    if (result.whole && result.failed == 0 && result.lostBlocks == 0) {
      replaced = replacement->commit(&dropProblem);
    } else {
      replaced = Status(StatusCode::kStopped, "the load did not complete");
      if (result.whole && result.failed == 0) {
        replaced = Status(StatusCode::kStopped, "the read lost blocks");
      }
      if (const Status dropped = replacement->abandon(); !dropped.ok()) {
        dropProblem = dropped.message();
      }
    }
    // A staging table that could not be dropped only brings a warning; it does not change whether
    // the rows were replaced.
    if (!dropProblem.empty()) {
      opened.log.write("staging table of " + caption + " not dropped: " + dropProblem);
      PrintError("warning: the staging table " + TableReplacement::StagingCaption(caption) +
                 " could not be dropped: " + dropProblem);
    }
    result.replaced = replaced.ok();
    if (!replaced.ok()) {
      result.replaceProblem = "the rows of " + caption + " were not replaced (" +
                              replaced.message() + "); it keeps its " +
                              std::to_string(result.targetRows) + " old rows";
    }
    opened.log.write("data export of " + caption + ": " +
                     (result.replaced ? "the old rows were replaced" : result.replaceProblem));
  }
  return result;
}

// A bad --jobs is a usage error and a missing folder is a failure; exitStatus is set only when
// nullopt is returned.
std::optional<int> DumpJobsInto(const Args& args, const std::string& dir, int& exitStatus) {
  const std::optional<int> jobs = JobsFromArgs(args);
  if (!jobs) {
    PrintError(kJobsUsage);
    exitStatus = kExitUsage;
    return std::nullopt;
  }
  std::error_code error;
  // The error_code overload does not throw; any error counts as no folder.
  if (!std::filesystem::is_directory(dir, error)) {
    PrintError("no folder " + dir);
    exitStatus = kExitFailed;
    return std::nullopt;
  }
  return jobs;
}

std::vector<std::string> CharsetTableOrWarn(const OpenedDatabase& opened) {
  std::vector<std::string> table;
  std::vector<std::string> problems;
  const Status loaded = ReadCharsetTable(table, Settings::FromEnvironment().charsetKey, opened.log,
                                         CharsetFileCandidates(), &problems);
  for (const std::string& problem : problems) PrintError("warning: " + problem);
  // A failed charset load is only a warning; the table is returned as read, possibly empty.
  if (!loaded.ok()) {
    PrintError("warning: " + loaded.message() + "; the dump gets character-set IDs 0");
  }
  return table;
}

void TableDumpRead::readInto(TableDumpWriter& writer) {
  ReadReport report;
  std::vector<std::int64_t> blocks;
  // When the blocks cannot be listed, nothing is written and no report is kept.
  if (!ListBlocksOf(opened_, table_, report, blocks)) return;
  writer.write({opened_.db, table_, caption_, blocks, opened_.readSettings(jobs_), charsetTable_,
                opened_.log, report});
  // When the writer refused its file, the read report is dropped and never reaches opened.reports.
  if (writer.fileRefused()) return;
  report.finished = true;
  opened_.log.write("read report " + report.summary());
  opened_.reports.push_back(std::move(report));
}

ExportTexts CliExportTexts(const OpenedDatabase& opened) {
  return {opened.text(Msg::kImportSuccess), opened.text(Msg::kFileOpenError),
          opened.text(Msg::kBeginFromTable), opened.text(Msg::kToImport),
          opened.text(Msg::kDumpOrDatabase)};
}

// Progress text goes to stderr, and the final result to stdout, flushed at once.
void ScriptedPrompt::tell(const std::string& text) { PrintError(text); }

void ScriptedPrompt::tellDone(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace kestrel::cli

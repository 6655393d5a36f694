// One table's export for the command line, read by the engine: its rows into
// a database session, or its stored rows into a dump file through the dump
// job, and the command line's side of the export jobs. Shared by load, dump
// and the whole-user runs (load-all, dump-all).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/connect_answer.h"
#include "cli/opened_database.h"
#include "db/server_session.h"
#include "export/export_prompt.h"
#include "export/load_target.h"
#include "export/row_filter.h"
#include "export/table_dump_job.h"

namespace kestrel::cli {

// A session connected with the answer's server, user and password; nullptr
// when it cannot connect ("connection failure" and where the reason is
// logged are printed on stderr).
std::unique_ptr<ServerSession> ConnectSession(const ConnectAnswer& connect,
                                              const OpenedDatabase& opened);

// --filter-col N --filter VALUE [--filter-date] as the row filter (off when
// not given); nullopt with the reason printed.
std::optional<RowFilter> FilterFromArgs(const Args& args);

struct LoadSettings {
  const RowFilter* filter = nullptr;
  bool skipEmpty = false;  // no CREATE TABLE for a table without rows
  bool logDetail = false;  // "<percent>:<row>" logged for every row inserted
  int jobs = 1;
  // A target table that already holds rows: kAsk refuses the load.
  IfRowsExist ifExists = IfRowsExist::kAsk;
};

// --skip-empty and --log-detail with filter and jobs.
LoadSettings LoadSettingsFromArgs(const Args& args, const RowFilter& filter, int jobs);

struct LoadResult {
  bool listed = false;  // false: the block list could not be built (printed)
  bool whole = false;   // every row was read and offered to the database
  std::int64_t inserted = 0;
  std::int64_t failed = 0;
  std::int64_t skipped = 0;     // left out by the filter
  std::string conversionError;  // what ended the load early, when it did
  std::int64_t lostBlocks = 0;
  std::int64_t targetRows = 0;  // rows the target table held before the load
  bool refused = false;         // it held rows and no --if-exists said what to do
  bool passedOver = false;      // it held rows and --if-exists skip left it alone
  bool replaced = false;        // its old rows were replaced by the rows loaded
  std::string replaceProblem;   // why its old rows were kept after all, when they were
};

// "SCOTT.EMP: the target table EMP already holds 14 rows; say --if-exists
// append, replace or skip".
std::string RefusalText(const std::string& tableName, const std::string& caption,
                        std::int64_t rows);

// Counts the rows the target table holds first: with rows there, kAsk
// refuses and kSkip passes the table over, both before anything is read or
// written; kReplace loads through a staging table (TableReplacement) and
// replaces the old rows only when the load is complete (every row read and
// inserted, no block lost). Otherwise creates
// the table in the session (script form of CREATE TABLE; an error is logged,
// an existing table keeps its rows), then inserts the rows as the engine
// reads them, a batch of kPageRows rows per commit. The read's report is
// added to opened.reports. listed is false (the reason printed) when the
// target could not be counted or the staging table not made.
LoadResult LoadTable(OpenedDatabase& opened, DatabaseSession& session, TableToRead& table,
                     const std::string& caption, const LoadSettings& settings);

// --jobs of dump and dump-all, once dir is found to be a folder; nullopt with
// the reason printed and exitStatus set (2: --jobs is wrong, 1: no folder).
std::optional<int> DumpJobsInto(const Args& args, const std::string& dir, int& exitStatus);

// The character-set table the dump header's IDs come from; without it the
// dump is still written, with character-set IDs 0 (a warning is printed).
std::vector<std::string> CharsetTableOrWarn(const OpenedDatabase& opened);

// The dump job's reading of a table on the command line: its blocks listed
// (a failure printed), read with jobs threads, the read's report added to
// opened.reports once its file is made.
class TableDumpRead : public DumpTableReader {
 public:
  TableDumpRead(OpenedDatabase& opened, TableToRead& table, std::string caption, int jobs,
                const std::vector<std::string>& charsetTable)
      : opened_(opened),
        table_(table),
        caption_(std::move(caption)),
        jobs_(jobs),
        charsetTable_(charsetTable) {}
  void readInto(TableDumpWriter& writer) override;

 private:
  OpenedDatabase& opened_;
  TableToRead& table_;
  std::string caption_;
  int jobs_;
  const std::vector<std::string>& charsetTable_;
};

// A dump file is made once the table's blocks are listed; a refused one is
// told with its reason.
inline constexpr DumpTableOptions kCliDumpOptions{.refusalNamesReason = true};

// The export jobs' words, from the program's message table.
ExportTexts CliExportTexts(const OpenedDatabase& opened);

// The command line's answers to an export job's questions, from the command
// and its options: Yes to beginning, the destination the command names, the
// --dir folder. What it is told goes to stderr, its closing words to stdout.
class ScriptedPrompt : public ExportPrompt {
 public:
  ScriptedPrompt(bool toDumpFiles, std::string folder)
      : toDumpFiles_(toDumpFiles), folder_(std::move(folder)) {}
  bool askYesNo(const std::string&) override { return true; }
  std::optional<bool> askYesNoOrCancel(const std::string&) override { return toDumpFiles_; }
  std::optional<std::string> chooseFolder() override { return folder_; }
  void tell(const std::string& text) override;
  void tellDone(const std::string& text) override;

 private:
  bool toDumpFiles_;
  std::string folder_;
};

}  // namespace kestrel::cli

// One table's export for the command line, read by the engine: its rows into
// a database session, or its stored rows into a dump file. Shared by load,
// dump and the whole-user runs (load-all, dump-all).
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
#include "export/row_filter.h"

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
};

// Creates the table in the session (script form of CREATE TABLE; an error
// is logged, an existing table keeps its rows), then inserts the rows as the
// engine reads them, a batch of kPageRows rows per commit. The read's report
// is added to opened.reports.
LoadResult LoadTable(OpenedDatabase& opened, DatabaseSession& session, TableToRead& table,
                     const std::string& caption, const LoadSettings& settings);

// The character-set table the dump header's IDs come from; without it the
// dump is still written, with character-set IDs 0 (a warning is printed).
std::vector<std::string> CharsetTableOrWarn(const OpenedDatabase& opened);

enum class DumpEnd { kWritten, kNotListed, kFileRefused, kWriteFailed };

struct DumpResult {
  DumpEnd end = DumpEnd::kNotListed;
  std::string error;  // why the file could not be made or written
  std::int64_t lostBlocks = 0;
};

// Writes the table's dump file at path: header, table section, the stored
// rows read by the engine with jobs threads, trailer. The read's report is
// added to opened.reports; a file that could not be written is reported in
// the result (and logged), never as success.
DumpResult DumpTable(OpenedDatabase& opened, TableToRead& table, const std::string& caption,
                     const std::string& path, int jobs,
                     const std::vector<std::string>& charsetTable);

}  // namespace kestrel::cli

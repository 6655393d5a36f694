// The state of one run of the program, shared by every command. The front end
// owns one Workspace and passes it by reference; nothing here is global.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/server_session.h"
#include "engine/database.h"
#include "engine/table_to_read.h"
#include "export/table_dump_job.h"
#include "i18n/message_table.h"
#include "log/event_log.h"
#include "rows/decoded_row.h"
#include "rows/lob_store.h"
#include "rows/read_report.h"
#include "common/settings.h"

namespace kestrel {

// The program's own date and time formats (it never changes the user's).
struct DateSettings {
  std::string shortDateFormat = "yyyy-MM-dd";
  char dateSeparator = '-';
  char timeSeparator = ':';
  std::string longTimeFormat = "hh:mm:ss";
};

// Values of viewState.
inline constexpr std::int32_t kViewIdle = 0;
inline constexpr std::int32_t kViewTableShown = 10;
inline constexpr std::int32_t kViewExportRunning = 100;

// The database being read (its files, dictionary and character sets) with
// the window's reading state.
struct Workspace : LoadedDatabase {
  explicit Workspace(EventLog eventLog = EventLog(EventLog::DefaultFolder()),
                     Settings appSettings = Settings::FromEnvironment())
      : log(std::move(eventLog)),
        settings(std::move(appSettings)),
        session(std::make_unique<ServerSession>(settings.odbcDriver)) {}

  // Message texts.
  MessageList englishMessages;
  MessageList localMessages;
  MessageList messages;
  std::int16_t systemLangId = 1033;
  const std::string& text(Msg k) const { return MessageText(messages, k); }

  DateSettings dateSettings;
  std::string accessKeys;  // keys typed into the row-count box since it gained focus

  // Threads that read a table whose rows fill no page (a dump, the
  // dictionary, the hidden grid); rows are handed over in table order.
  int readJobs = 1;
  // The table being read: where its segment header is, its columns, its
  // partitions' segments (with where each starts in blockList once listed),
  // how its blocks are laid out. Its numbers are the hidden panel's boxes,
  // taken when the data command runs.
  TableToRead table;

  // Reading state.
  bool dictionaryMode = true;
  std::int32_t viewState = kViewIdle;
  std::int32_t fetchKind = 0;               // 1 once the data command ran outside an export
  std::string partitionName;  // the partition read alone ("P1", "Q1.S2"); empty: all
  std::vector<std::int64_t> blockList;      // global block indexes of the table being read
  ReadReport readReport;                    // the completeness report of the read going on
  // The LOB store of the table whose pages the grid shows: its LOB indexes
  // read once for the table, not once a page. Holds on to files.
  std::unique_ptr<LobStore> pageLobs;
  std::vector<ReadReport> finishedReports;  // every read that reached its list's end, in order
  std::int32_t nextBlockIndex = 0;          // where the next page starts in blockList
  std::int32_t gridRowNumber = 0;           // number of the next row added to the grid
  // The values of StringGrid1's page as read, row r of the grid in element
  // r - 1: what a database load binds, so no value goes through its text.
  std::vector<DecodedRow> gridValues;
  bool grid2Mode = false;
  bool dumpMode = false;
  bool batchExport = false;
  std::string tableScript;                // "frombutton3" asks the table script for its script form
  std::string exportDir;                  // folder the dump files of this run go to
  std::string dumpFileName;               // the dump file being written
  TableDumpWriter* dumpStream = nullptr;  // the dump a table is read into (dumpMode)
  std::vector<std::string> charsetTable;  // plain "id|name|" lines of the character-set file
  bool dbConnectOk = false;
  // Set by the front end (the window's Cancel) while a command runs: the read
  // going on stops after its current block and the command reports what it did.
  bool cancelRequested = false;

  EventLog log;
  Settings settings;
  // The database session of the data export (never null; disconnected at start).
  std::unique_ptr<DatabaseSession> session;
};

}  // namespace kestrel

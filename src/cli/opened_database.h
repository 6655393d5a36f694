// A database opened from the command line by the engine alone: the datafiles
// the options name, the dictionary loaded, and the reads' reports; nothing of
// the window's form, tree or grid.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/table_selection.h"
#include "engine/database.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "engine/table_to_read.h"
#include "i18n/message_table.h"
#include "log/event_log.h"
#include "rows/read_report.h"

namespace kestrel::cli {

struct OpenedDatabase {
  LoadedDatabase db;
  EventLog log = EventLog(EventLog::DefaultFolder());
  MessageList messages = BuildEnglishMessages();
  std::vector<ReadReport> reports;  // the dictionary's reads, then the command's
  bool salvage = false;             // --salvage
  bool wholeRowsOnly = false;       // --whole-rows-only
  bool deletedRows = false;         // --deleted (rows, dump): table reads only
  bool skipFreeBlocks = false;      // --skip-free-blocks
  // --columns: the column list a table is read with instead of its own.
  std::optional<std::vector<Trdsyscolumns>> columns;

  const std::string& text(Msg k) const { return MessageText(messages, k); }
  BlockSelection blockSelection() const;
  // Settings of a table read with jobs threads (the decimal point of the locale).
  RowReadSettings readSettings(int jobs) const;
};

// The words of the readers' log lines, taken from the program's messages.
ReadLogWords ReadLogWordsOf(const MessageList& messages);

// Opens and maps the datafiles of --system/--user with --full-scan/
// --skip-free-blocks/--salvage, showing progress on a terminal; every refusal
// is printed on stderr. False when not every file is open.
bool OpenDatafilesFromArgs(const Args& args, OpenedDatabase& opened);

// Loads the dictionary of the open files (without a SYSTEM datafile: the
// guessed tables alone, with a warning when there are none). A failure is printed on stderr,
// and so is a warning for each dictionary table that lost blocks; false when
// the dictionary is not loaded.
bool LoadDictionaryOf(OpenedDatabase& opened);

// Both: false when the dictionary is not loaded.
bool OpenDatabaseFromArgs(const Args& args, OpenedDatabase& opened);

// The OBJ$ row of the table target names (FindTable); nullptr with the
// reason printed on stderr.
const Trdsysobjects* FindTargetObject(const OpenedDatabase& opened, const TableTarget& target,
                                      bool showDropped);

// The table target names, as FindTable finds it (showDropped: in the
// recycle bin), with the columns of --columns when given, and its name
// (TABLE, or TABLE:PARTITION) in *caption when given; nullopt with the
// reason printed on stderr.
std::optional<TableToRead> FindTargetTable(const OpenedDatabase& opened, const TableTarget& target,
                                           bool showDropped, std::string* caption = nullptr);

// The table's block list, its report begun (name, data object, blocks
// listed); false with the program's message printed when the segment
// header's extent map cannot be read.
bool ListBlocksOf(const OpenedDatabase& opened, TableToRead& table, ReadReport& report,
                  std::vector<std::int64_t>& blocks);

}  // namespace kestrel::cli

// Loading the dictionary: the dictionary tables read in dependency order from
// the SYSTEM datafile (COL$ and TAB$ from the bootstrap cluster, the others
// through TAB$), then PROPS$, whose NLS_CHARACTERSET decides how the names
// read so far are decoded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/table_rows.h"
#include "engine/table_to_read.h"
#include "log/event_log.h"
#include "rows/read_report.h"

namespace kestrel {

struct DictionaryLoadSettings {
  // How each table is read (jobs, decimal point, salvage, blocks passed
  // over, the words of the log lines); its progress callback is the
  // loader's own.
  RowReadSettings read;
  bool skipFreeBlocks = false;  // full scan: leave out blocks the bitmaps mark free
};

// A dictionary table the load needs but could not find or list: the face
// says "get table ID<dataObjectNo>data error" in its language.
struct DictionaryLoadFailure {
  std::int32_t dataObjectNo = 0;
};

struct DictionaryLoadEvents {
  // A dictionary table is about to be read (its columns are set).
  std::function<void(const TableToRead& table)> tableStarts;
  // Percent of the current table's blocks read.
  std::function<void(int percent)> progress;
  // The table the load could not do without and could not find or list; the
  // load ends after it.
  std::function<void(const DictionaryLoadFailure& failure)> missingTable;
};

// Reads the dictionary of db's open datafiles into db.dictionary and the NLS
// values of PROPS$ into db, and marks each user datafile's tablespace as
// automatic-segment-space-managed or not. Each table's completeness report is
// added to reports. A table that cannot be found ends the load with
// events.missingTable and kNotFound (why is in the log); the tables read
// until then stay in db.dictionary. After a full scan, the table blocks of the user
// datafiles that the dictionary does not name are added as guessed tables of
// UNKNOWN (engine/guessed_dictionary.h).
Status LoadDictionaryTables(LoadedDatabase& db, const DictionaryLoadSettings& settings,
                            const EventLog& log, const DictionaryLoadEvents& events,
                            std::vector<ReadReport>& reports);

// 1 when the tablespace of datafile fileNo uses automatic segment space
// management (TS$ flags bit 0x20), else 0; 1 when FILE$ or TS$ has no entry.
std::uint8_t TablespaceIsAssm(const Dictionary& dictionary, std::int32_t fileNo);

}  // namespace kestrel

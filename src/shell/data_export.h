// "6 export data": sends the selected table's rows to an export dump file
// (one file per table, named after the table, in a folder the user picks) or
// inserts them, page by page, into the database session's database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/interaction.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// What one data export did, for callers that report it (the CLI).
struct ExportOutcome {
  bool completed = false;         // the command ran to its end (dump whole / walk done)
  std::int64_t rowsInserted = 0;  // database destination
  std::int64_t rowsFailed = 0;    // inserts that failed (each logged)
  std::int64_t rowsSkipped = 0;   // rows the filter left out
  std::int64_t lostBlocks = 0;    // blocks of the table whose rows could not be read
  std::string stopReason;         // what ended a database export early, when it was told
};

// The command behind Button3Click. Asks Yes (dump file) / No (database) unless
// ws.batchExport is set; for the dump file asks for the folder ("SAVE DIR"),
// creates <folder>/<table>.dmp and reads the selected table into it with
// dumpMode set. For the database: connects (the connection dialog), asks
// "TABLE already holds N rows" (Append / Replace / Cancel) when the target
// table holds rows (Cancel, or backing out, loads nothing and says so on the
// status line; Replace loads into a staging table whose rows take the old
// ones' place only once the export is complete, see TableReplacement),
// creates the table (unless CheckBox5 and the page is empty), and inserts every grid
// row the filter (Edit12 column, Edit13 value, CheckBox6 date) lets through,
// page after page ("next5000row"), each page in one transaction committed
// once; failed inserts are logged and passed over.
// Only a whole dump, trailer written and every write done, is reported as a
// success, and a success message adds "(N blocks could not be read)" when the
// table's read lost blocks; a write error ends the command with a message
// naming the file; when no table was read the empty file is removed and the
// user told so.
ExportOutcome ExportTableData(Workspace& ws, MainFormModel& form, Interaction& ui);

}  // namespace kestrel

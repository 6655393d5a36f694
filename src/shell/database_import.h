// Inserting a table's grid rows into the database session's database: the
// CREATE TABLE, the insert statement with one bind expression per column, the
// value bound for each cell, a page's rows sent as one batch, and the log
// lines of a row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "export/insert_statement.h"
#include "export/row_insert.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// Runs ws.tableScript (the CREATE TABLE statement); an error is logged and
// otherwise ignored, so an existing table keeps its rows.
void CreateTargetTable(Workspace& ws);

// Puts the insert statement for Label8's table and ws.table.columns into the query.
void PrepareInsert(Workspace& ws, const MainFormModel& form);
// The same for the table named caption (a replacement's staging table).
void PrepareInsert(Workspace& ws, std::string_view caption);

// Binds the values grid row r of StringGrid1 shows (as read, typed) and
// executes the insert. Success with
// "log detail" logs "<gauge>:<r>"; a failure logs "insert row error <SQL>|<r>"
// and its reason and prepares the statement again. A "<bad value…" cell binds
// NULL and is logged with the table, the grid row and the column; the row
// still goes in. A BINARY_FLOAT/DOUBLE cell holding other text that is no
// number returns its conversion error without inserting.
InsertResult InsertGridRow(Workspace& ws, const MainFormModel& form, int r,
                           std::string* conversionError);

// A page of grid rows inserted as one batch (see RowBatchInsert), with the
// statement PrepareInsert put into the query prepared once; the rows in, the
// rows failed and the log lines are what inserting row by row gives.
class PageInsert {
 public:
  PageInsert(Workspace& ws, const MainFormModel& form);
  // Converts grid row r's cells and keeps the row for the next flush; false
  // with the conversion error (see RowBatchInsert::add).
  bool add(int r, std::string* conversionError);
  // Inserts the rows kept, then logs each row's bad-value cells and, with
  // "log detail", "<gauge>:<r>".
  void flush();
  std::int64_t inserted() const { return insert_.inserted(); }
  std::int64_t failed() const { return insert_.failed(); }

 private:
  Workspace& ws_;
  const MainFormModel& form_;
  RowBatchInsert insert_;
};

}  // namespace kestrel

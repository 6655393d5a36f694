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
#include "db/database_session.h"
#include "dictionary/dictionary_records.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

namespace kestrel {

// The bind expression of column i: the conversion function its type needs
// around the parameter ":p<i>" (to_date, hextoraw, to_timestamp, to_timestamp_tz).
std::string BindExpression(std::int32_t typeNo, std::size_t i);

// " insert into "TABLE"("COL1","COL2") values (:p0,to_date(:p1,'…'))": the
// table and column names as quoted identifiers of their upper-cased names
// (what the unquoted names mean, and what the CREATE TABLE script writes), with
// bytes a quoted identifier cannot hold written as '_'.
std::string InsertStatement(std::string_view tableCaption,
                            const std::vector<Trdsyscolumns>& columns);

// Whether a cell holds the decoder's marker for malformed stored bytes
// ("<bad value: …>") instead of a value.
bool IsBadValueCell(std::string_view cell);

// The value bound for a cell of a column of type typeNo: NULL for "<NULL>",
// for a "type not support…" or "<bad value…" cell, for LOB, BFILE, TIME and
// unlisted types; NUMBER as an exact decimal (its text with a point as decimal
// separator, every digit kept; 0 when the text is no number);
// BINARY_FLOAT/DOUBLE as a double, "INF", "-INF" and "NAN" included; every
// other type as its text. Fails only for a BINARY_FLOAT or BINARY_DOUBLE cell
// that is no number, with the conversion error's text.
Result<DbValue> CellValue(std::int32_t typeNo, std::string_view cell, char decimalSeparator);

// Runs ws.tableScript (the CREATE TABLE statement); an error is logged and
// otherwise ignored, so an existing table keeps its rows.
void CreateTargetTable(Workspace& ws);

// Puts the insert statement for Label8's table and ws.columns into the query.
void PrepareInsert(Workspace& ws, const MainFormModel& form);

// Binds grid row r of StringGrid1 and executes the insert. Success with
// "log detail" logs "<gauge>:<r>"; a failure logs "insert row error <SQL>|<r>"
// and its reason and prepares the statement again. A "<bad value…" cell binds
// NULL and is logged with the table, the grid row and the column; the row
// still goes in. A BINARY_FLOAT/DOUBLE cell holding other text that is no
// number returns its conversion error without inserting.
enum class InsertResult { kInserted, kFailed, kConversionError };
InsertResult InsertGridRow(Workspace& ws, const MainFormModel& form, int r,
                           std::string* conversionError);

// The insert statement's parameter values for one grid row, and the columns
// whose cells held a bad value (bound NULL, logged when the row is inserted).
struct GridRowValues {
  int gridRow = 0;
  std::vector<DbValue> values;
  std::vector<std::size_t> badValueColumns;
};

// A page of grid rows inserted as one batch: one transaction and one commit
// for the page, with the statement PrepareInsert put into the query prepared
// once. A batch that fails is rolled back and its rows inserted one by one as
// InsertGridRow does, so a row that fails costs only itself, and the rows in,
// the rows failed and the log lines are what inserting row by row gives.
class PageInsert {
 public:
  PageInsert(Workspace& ws, const MainFormModel& form);

  // Converts grid row r's cells and keeps the row for the next flush. A
  // BINARY_FLOAT/DOUBLE cell holding text that is no number keeps nothing:
  // the rows kept so far are flushed, the row's bad-value cells before that
  // cell are logged, and false is returned with the conversion error.
  bool add(int r, std::string* conversionError);
  // Inserts the rows kept (nothing to do when none are), then logs each
  // row's bad-value cells and, with "log detail", "<gauge>:<r>".
  void flush();

  std::int64_t inserted() const { return inserted_; }
  std::int64_t failed() const { return failed_; }

 private:
  Workspace& ws_;
  const MainFormModel& form_;
  std::vector<std::string> names_;  // "p0", "p1", … one per column
  std::vector<GridRowValues> rows_;
  std::int64_t inserted_ = 0;
  std::int64_t failed_ = 0;
};

}  // namespace kestrel

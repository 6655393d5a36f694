// Inserting a table's grid rows into the database session's database: the
// CREATE TABLE, the insert statement with one bind expression per column, the
// value bound for each cell, and the log lines of a row.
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

}  // namespace kestrel

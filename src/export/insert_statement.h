// The insert statement of a table load and the value bound for each cell:
// the cell texts are the decoder's, the values what the target database takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/database_session.h"
#include "dictionary/dictionary_records.h"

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

// Whether a cell holds the decoder's "<LOB out of row>": a LOB whose data was
// not in the row, so not read.
bool IsLobOutOfRowCell(std::string_view cell);

// Whether a cell holds a LOB read from its segment but cut at a chunk that
// could not be read: the part read, then the decoder's cut marker.
bool IsLobCutCell(std::string_view cell);

// The value bound for a cell of a column of type typeNo: NULL for "<NULL>",
// for a "type not support…", "<bad value…" or "<LOB out of row>" cell, for
// BFILE, TIME and unlisted types; CLOB and NCLOB as their text; BLOB as the
// bytes its hexadecimal cell spells (NULL when the cell is no hexadecimal); a
// cut LOB as the part that was read, without the marker;
// NUMBER as an exact decimal (its text with a point as decimal
// separator, every digit kept; 0 when the text is no number);
// BINARY_FLOAT/DOUBLE as a double, "INF", "-INF" and "NAN" included; every
// other type as its text. Fails only for a BINARY_FLOAT or BINARY_DOUBLE cell
// that is no number, with the conversion error's text.
Result<DbValue> CellValue(std::int32_t typeNo, std::string_view cell, char decimalSeparator);

}  // namespace kestrel

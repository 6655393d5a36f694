// The insert statement of a table load and the value bound for each column
// value: typed, never through display text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/database_session.h"
#include "dictionary/dictionary_records.h"
#include "rows/decoded_row.h"

namespace kestrel {

// The bind marker of column i, ":p<i>": every value is bound with its own
// type, so the server needs no conversion function.
std::string BindExpression(std::size_t i);

// " insert into "TABLE"("COL1","COL2") values (:p0,:p1)": the table and
// column names as quoted identifiers of their upper-cased names (what the
// unquoted names mean, and what the CREATE TABLE script writes), with bytes a
// quoted identifier cannot hold written as '_'.
std::string InsertStatement(std::string_view tableCaption,
                            const std::vector<Trdsyscolumns>& columns);

// What a load loses of a value: nothing, or the value itself (bytes that do
// not decode, including an interval whose parts have opposite signs; a LOB
// whose data was not read, a value lost with the piece of a broken row), or
// the end of a LOB cut at a chunk.
enum class ValueLoss { kNone, kUndecodable, kLobOutOfRow, kLobCut, kLost };
ValueLoss LossOf(const Value& value);

// The value bound for a column value, typed: NULL for NULL and for what is
// not a value (ValueLoss other than kNone and kLobCut, an unsupported type);
// text as UTF-8 text; NUMBER as an integer when it is one that fits 64 bits,
// else as its exact decimal text (every digit kept); RAW and BLOB as bytes;
// dates and timestamps as DbDateTime; intervals as their text;
// BINARY_FLOAT/DOUBLE as a double (NaN and the infinities kept); a LOB cut at
// a chunk as the part that was read.
DbValue BindValue(const Value& value);

}  // namespace kestrel

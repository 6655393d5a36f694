// A table's PostgreSQL form: each Oracle column type mapped to the type a
// PostgreSQL user expects (the mapping the README's PostgreSQL section lists),
// and the statements that make the schema and the table. Names are kept as
// Oracle stores them and always quoted, so no name read from a datafile can
// change what a statement does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// What a column's values become in PostgreSQL; the COPY text of each value
// follows from it.
enum class PgType {
  kNumeric,      // NUMBER(p,s), NUMBER
  kBigint,       // NUMBER(p,0) with p <= 18
  kDouble,       // FLOAT, BINARY_DOUBLE
  kReal,         // BINARY_FLOAT
  kText,         // VARCHAR2, CHAR and their national forms, CLOB, NCLOB, LONG, ROWID, UROWID
  kBytea,        // RAW, LONG RAW, BLOB
  kTimestamp,    // DATE, TIMESTAMP
  kTimestampTz,  // TIMESTAMP WITH (LOCAL) TIME ZONE
  kInterval,     // INTERVAL YEAR TO MONTH, INTERVAL DAY TO SECOND
};

struct PgColumn {
  std::string name;      // as Oracle stores it
  std::string typeText;  // "numeric(10,2)", "varchar(20)", "timestamp(0)", ...
  PgType type = PgType::kText;
  bool notNull = false;
};

// The PostgreSQL column for an Oracle column definition. A type with no
// PostgreSQL counterpart here (BFILE, a type code not listed) becomes text.
PgColumn PostgresColumn(const Trdsyscolumns& column);

// A name between double quotes with any double quote in it doubled, the way
// PostgreSQL quotes identifiers; a NUL is written as '_' (no identifier can
// hold it).
std::string PgQuoteIdentifier(std::string_view name);

// "schema"."table".
std::string PgQualifiedName(std::string_view schema, std::string_view table);

// CREATE TABLE "schema"."table" ("COL" type [NOT NULL], ...).
std::string PgCreateTable(std::string_view schema, std::string_view table,
                          const std::vector<PgColumn>& columns);

// A string literal for a statement: between single quotes, quotes doubled
// (standard_conforming_strings, the default since PostgreSQL 9.1).
std::string PgQuoteLiteral(std::string_view text);

}  // namespace kestrel

// The table section of a dump file: the end of the TABLE line, the CREATE
// TABLE and INSERT statements, the column descriptors and the LOB column list.
// Pure functions of the table name and the column definitions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

// What had to change for the statements to stay sound.
struct DumpSectionNotes {
  std::vector<std::string>
      replacedNames;  // table or column names empty or with quote-breaking bytes
};

// Turns the section's UTF-8 text (names, statements) into the bytes of the
// character set the dump's header names; without one the text stays UTF-8.
using DumpTextEncoder = std::function<std::string(std::string_view utf8)>;

// INSERT INTO "TABLE" ("COL1", "COL2") VALUES (:1, :2), upper-cased byte-wise.
// Every name goes through SanitizeIdentifier, as in the CREATE TABLE statement:
// trimmed of bytes up to 32, a double quote, NUL, CR or LF becomes '_'.
std::string DumpInsertStatement(std::string_view tableName,
                                const std::vector<Trdsyscolumns>& columns,
                                DumpSectionNotes* notes = nullptr);

// One descriptor per column: type and length (20 for CLOB/NCLOB and BLOB),
// then charset ID and form for the character types 1, 9, 96 and 112; each
// field 16 bits little-endian.
std::vector<std::uint8_t> DumpColumnDescriptors(const std::vector<Trdsyscolumns>& columns);

// The LOB column list: with CLOB/NCLOB/BLOB columns, the column count and for
// each such column 00 00 00 00, its trimmed upper-case name's length (big-
// endian) and the name, then 00 00; without any, 00 00 00 00.
std::vector<std::uint8_t> DumpLobList(const std::vector<Trdsyscolumns>& columns,
                                      const DumpTextEncoder& encode = {});

// Everything between the header and the first row record: the table name
// (trimmed) and `"` 0A, createTable and 20 20 0A, the INSERT statement, 0A,
// the column count (16 bits LE), the descriptors and the LOB list. Names and
// statements are made in UTF-8 (quoted and upper-cased there, where that is
// safe for every character) and then encoded.
std::vector<std::uint8_t> DumpTableSection(std::string_view tableName, std::string_view createTable,
                                           const std::vector<Trdsyscolumns>& columns,
                                           DumpSectionNotes* notes = nullptr,
                                           const DumpTextEncoder& encode = {});

}  // namespace kestrel

// The table script: a CREATE TABLE statement built from a table's column
// definitions, as a text file for the user (file form) or as the quoted,
// upper-case statement the dump writer and the database import use (script form).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "log/event_log.h"

namespace kestrel {

enum class ScriptForm {
  kFile,    // lower-case keywords, names bare unless they need quotes, every column
            // "null", CR LF lines
  kScript,  // one line, every identifier quoted, upper-cased byte by byte
};

// The type text that follows a column's name (file form) or its closing quote
// (script form); nullopt when the column's type code has no Oracle type text.
std::optional<std::string> ColumnTypeText(const Trdsyscolumns& column, ScriptForm form);

// Notes on a script: what TableScript had to change to keep the statement sound.
struct ScriptNotes {
  std::vector<std::string> replacedNames;  // names empty or with quote-breaking bytes ('_')
  std::vector<std::string> unknownTypes;   // "NAME (type TYPE#)" written as VARCHAR2(4000)
};

// Writes each note to the event log, prefixed "table script: ".
void LogScriptNotes(const EventLog& log, const ScriptNotes& notes);

// The whole statement for table tableName with columns in the given order.
// Every name goes through SanitizeIdentifier (trimmed of bytes up to 32, a
// double quote, NUL, CR or LF written as '_'); the file form writes a name bare
// when it is a plain identifier and quoted otherwise, so no name can add a
// statement or a clause. The file form is the file's full
// text, every line ending in CR LF; the script form is one line with no
// terminating semicolon. A column of an unlisted type is declared VARCHAR2(4000),
// so every column keeps its place. Pure: depends on its arguments only.
std::string TableScript(std::string_view tableName, const std::vector<Trdsyscolumns>& columns,
                        ScriptForm form, ScriptNotes* notes = nullptr);

// Upper-cases bytes a..z; every other byte, multi-byte characters included, is kept.
std::string UpperAscii(std::string text);

}  // namespace kestrel

// Oracle identifiers in generated statements (table script, dump file, database
// insert). Every statement names a table or column through the one rule here,
// so CREATE TABLE, INSERT and the dump always agree on a name, and a name read
// from a datafile can never end its quotes early or split a statement.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// The name a statement uses for a table or column name read from a datafile:
//  - bytes up to 32 (blanks and control characters) at both ends are dropped,
//    as the window reads every name;
//  - a double quote, NUL, CR or LF left inside becomes '_': Oracle names never
//    hold them, so such a name is damaged, and '_' keeps it one identifier;
//  - a name left empty becomes "_" (Oracle has no empty name).
// Sets *replaced (when given) to whether any byte was replaced or the name was
// empty. Other bytes, multi-byte characters included, are kept as they are.
std::string SanitizeIdentifier(std::string_view name, bool* replaced = nullptr);

// The sanitized name between double quotes: "NAME" (case kept).
std::string QuoteIdentifier(std::string_view name, bool* replaced = nullptr);

// The sanitized name upper-cased (bytes a..z only) between double quotes, as
// the script form of CREATE TABLE, the dump's INSERT and the database insert
// write every name.
std::string QuoteUpperIdentifier(std::string_view name, bool* replaced = nullptr);

// Whether name can stand unquoted in a statement: an ASCII letter, then ASCII
// letters, digits, '_', '$' or '#', and not an Oracle reserved word (any case).
bool IsPlainIdentifier(std::string_view name);

// The sanitized name as the table script's file form writes it: bare when it
// is a plain identifier (case kept), otherwise between double quotes.
std::string FileFormIdentifier(std::string_view name, bool* replaced = nullptr);

}  // namespace kestrel

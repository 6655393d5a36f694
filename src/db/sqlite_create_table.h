// The program's CREATE TABLE statement (script form) made acceptable to
// SQLite's grammar, which takes a type as words with at most one trailing "(n)" or "(n,m)".
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// Rewrites every column type of a script-form CREATE TABLE statement
// (`CREATE TABLE "T" ("A" TYPE, "B" TYPE)`) that has words after its
// parenthesis — TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6),
// TIME(3) WITH TIME ZONE … — into that whole type text as a quoted name, so the
// column keeps the Oracle type as its declared type. Other types, and any text
// that is not such a statement, come back unchanged. Pure.
std::string SqliteCreateTable(std::string_view statement);

}  // namespace kestrel

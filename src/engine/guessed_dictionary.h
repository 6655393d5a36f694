// Guessed groups as tables of the dictionary: each group becomes a table
// OBJ_<data object number> of the pseudo user UNKNOWN, with columns COL1…COLn
// of the guessed types, so every reader of named tables (tree, rows, dump,
// load, unload) reads it the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/database.h"
#include "log/event_log.h"

namespace kestrel {

// The owner of every guessed group.
inline constexpr const char* kGuessedOwner = "UNKNOWN";

// Data object numbers the loaded dictionary names: carried by an OBJ$ row,
// and for a table only when TAB$ has the table too (else it cannot be read
// by its name). The segments of other objects (clusters, indexes,
// partitions, LOB segments) are named by their OBJ$ rows alone.
std::set<std::int32_t> NamedDataObjects(const Dictionary& dictionary);

// Finds the groups of db's table blocks that the dictionary does not name
// (every file when db has no SYSTEM datafile, else the user datafiles),
// keeps them in db.guessedGroups and adds them to db.dictionary under
// UNKNOWN. Needs the full scan's block maps: with segment headers nothing
// is found. Returns the number of groups added; each is logged.
std::size_t AddGuessedGroups(LoadedDatabase& db, const EventLog& log);

// The dictionary of a database opened without its SYSTEM datafile: every
// group of table blocks as a guessed table, nothing else. Returns the number
// of groups.
std::size_t LoadGuessedDictionary(LoadedDatabase& db, const EventLog& log);

// The group db.guessedGroups holds for object objNo; nullptr when none.
const GuessedGroup* GuessedGroupOf(const LoadedDatabase& db, std::int32_t objNo);

// Replaces the columns of a table with the ones given (TYPE#, CHARSETID and
// SEGCOL# as walk-block takes them): a column keeps the name of the column
// with its SEGCOL#, else is named COL<SEGCOL#>; its length is the old one
// when the type stays, else the type's usual one.
std::vector<Trdsyscolumns> OverrideColumns(const std::vector<Trdsyscolumns>& current,
                                           const std::vector<Trdsyscolumns>& given);

// "COL1 NUMBER 100%, COL2 VARCHAR2 96%, …": a group's guess for people;
// "columns of object N from COL$" when COL$ still defines them.
std::string GuessedColumnsText(const GuessedGroup& group);

}  // namespace kestrel

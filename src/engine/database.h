// A database as the engine reads it: its open datafile set, how its tables'
// blocks are found, and, once loaded, its dictionary and character sets.
// Nothing of any window: the desktop program's Workspace is one of these
// with the window's reading state added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "dictionary/dictionary_records.h"
#include "engine/guessed_groups.h"
#include "rows/charset_converter.h"

namespace kestrel {

struct LoadedDatabase {
  // Datafiles: block size, byte order and the open files.
  DatafileSet files;
  // Tables are found through their segment headers' extent maps; else
  // through the block maps of the full scan.
  bool fromSegmentHeaders = false;
  // Segment header of the bootstrap cluster in the SYSTEM datafile, when found.
  std::optional<std::int64_t> bootstrapSegmentHeader;
  // Opened from user datafiles alone: no dictionary, every table a guessed group.
  bool withoutSystemFile = false;
  // Table blocks no dictionary row names, with their guessed columns; each
  // is a table of the pseudo user UNKNOWN in the dictionary.
  std::vector<GuessedGroup> guessedGroups;

  Dictionary dictionary;
  // Converts character data to UTF-8 by CHARSETID (move-only).
  CharsetConverter charsets = CharsetConverter::BuiltIn();
  // Character sets and version of the database, from PROPS$.
  std::string nlsCharacterSet;
  std::string nlsNcharCharacterSet;
  std::string nlsRdbmsVersion;
};

}  // namespace kestrel

// The files of bigfile tablespaces carry no file number in their block
// addresses, so the datafile layer leaves their number at 0. Once FILE$ and
// TS$ are loaded, each gets the absolute file number the dictionary records
// for its tablespace's one file, so the segment headers TAB$ and IND$ name
// (relative file 1024 in that tablespace) are found in it.
#pragma once

#include "datafile/datafile_set.h"
#include "dictionary/dictionary_records.h"
#include "log/event_log.h"

namespace kestrel {

// A SYSTEM datafile of a bigfile SYSTEM tablespace carries no file number in
// its addresses; it is file 1, as the SYSTEM tablespace's first file is in
// every database. Numbers files.dataFiles[0] so when it is such a file still
// numbered 0, so the bootstrap cluster and the dictionary's segments are
// found in it before FILE$ is read.
void NumberBigfileSystemFile(DatafileSet& files, const EventLog& log);

// True when TS$ marks tablespace tsNo as bigfile (FLAGS bit 0x100).
bool TablespaceIsBigfile(const Dictionary& dictionary, std::int32_t tsNo);

// Gives every open bigfile datafile still numbered 0 the FILE# of a FILE$ row
// of a bigfile tablespace that no open file carries: the one whose BLOCKS is
// the file's block count, else the first left. Each choice is logged; a file
// for which no row is left keeps 0, and its segments cannot be found through
// segment headers.
void AssignBigfileNumbers(const Dictionary& dictionary, DatafileSet& files, const EventLog& log);

}  // namespace kestrel

// Which blocks hold a table's rows: the extent map of its segment header, or
// the blocks the full scan saw carrying its data object number. Either way a
// block address never leaves its own file, and every block the map names
// that is not there is counted in the read's report.
#pragma once

#include <cstdint>
#include <vector>

#include "common/status.h"
#include "datafile/datafile_set.h"
#include "engine/table_to_read.h"
#include "log/event_log.h"
#include "rows/read_report.h"

namespace kestrel {

struct BlockSelection {
  bool fromSegmentHeaders = true;  // else the block maps of the full scan
  // Block maps only: leave out the blocks the space bitmaps mark free.
  bool skipFreeBlocks = false;
  // Block maps only: the SYSTEM datafile alone, as while the dictionary
  // loads; its reads also skip counting blocks missing from the extent map.
  bool systemFileOnly = false;
  // A segment whose blocks carry another data object than the dictionary
  // names is read under the one its blocks carry, when no other object of
  // dictionary names that one; without salvage (or a dictionary to ask) its
  // rows are counted as lost.
  bool salvage = false;
  const Dictionary* dictionary = nullptr;
  // False when the data object to read under is the user's choice rather
  // than the dictionary's: it is then taken as given, unchecked.
  bool checkDataObject = true;
};

// Fills blocks with the global block indexes of the table's segment in the
// order the extent map (or the files) hold them, each once, and counts in
// report the blocks that are missing, named twice, or lost with a damaged
// map; notes go to log, prefixed with report.table. kDamaged when the
// segment header's extent map cannot be read (segment-header mode only).
// A partitioned table lists its segments' blocks one segment after another,
// sets each segment's firstBlock and records each segment's blocks in
// report.segments; a partition whose map cannot be read counts as missing.
// The dictionary is checked against the blocks first: segments that name
// one data object or segment header (among table.segments and
// table.otherSegments) are read once, and a segment whose header and blocks
// carry another data object than it names is lost, or with salvage read
// under the one they carry (its dataObjectNo then changes to it).
Status ListTableBlocks(const DatafileSet& files, TableToRead& table,
                       const BlockSelection& selection, const EventLog& log, ReadReport& report,
                       std::vector<std::int64_t>& blocks);

}  // namespace kestrel

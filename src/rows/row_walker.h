// The row walkers: take one data block apart into whole rows of one table and
// hand each to a RowSink. ReadTableBlockRows reads heap and cluster blocks,
// ReadIotBlockRows the leaf blocks of an index-organized table. A walker never
// reads outside the block image, whatever the block holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datafile/datafile_set.h"
#include "dictionary/dictionary_records.h"
#include "log/event_log.h"
#include "rows/column_decoder.h"
#include "rows/read_log_words.h"
#include "rows/read_report.h"
#include "rows/row_sink.h"

namespace kestrel {

// Blocks already in memory, read together because they lie one after
// another in one datafile (as the blocks of an extent do): the images of
// global indexes firstIndex .. firstIndex + count - 1, back to back.
struct ReadAheadBlocks {
  std::int64_t firstIndex = 0;
  std::size_t count = 0;
  Bytes images;

  bool holds(std::int64_t blockIndex) const {
    return blockIndex >= firstIndex && blockIndex - firstIndex < static_cast<std::int64_t>(count);
  }
};

// Reads, in one go, the blocks of list from position `from` on that follow
// each other in one datafile (at most buffer.size() / block size of them)
// into buffer. Returns what was read (count 0 when nothing could be; the
// walker then reads those blocks one by one and counts what fails).
ReadAheadBlocks ReadBlocksAhead(const DatafileSet& files, std::span<const std::int64_t> list,
                                std::size_t from, std::span<std::uint8_t> buffer);

struct WalkContext {
  const DatafileSet* files = nullptr;
  // Where the walker takes a block's image when it holds it (none = read
  // every block on its own).
  const ReadAheadBlocks* readAhead = nullptr;
  std::span<const Trdsyscolumns> columns;  // decoding order
  // The most stored columns a row of the table has, when the dictionary
  // says so (0: not known): a chained piece that would pass it is another
  // row's.
  std::size_t rowColumnsAtMost = 0;
  DecodeContext decode;

  bool dumpRecords = false;
  bool dictionaryRows = false;
  const Dictionary* dictionary = nullptr;  // which objects go to the dictionary store

  // Global indexes of blocks whose rows are passed over on request (each
  // counted as jumped), in ascending order; the walker never changes them.
  std::span<const std::int64_t> passOverBlocks;

  const EventLog* log = nullptr;          // none = no log lines
  ReadLogWords logWords;                  // of the per-block log lines

  RowSink* sink = nullptr;
  // Where the walk counts blocks, rows and pieces; none = not counted.
  ReadReport* report = nullptr;

  // Row salvage: a block whose checksum fails still gives the rows that lie
  // wholly inside it and decode (they are counted as salvaged). Without it a
  // dump or an index-organized read leaves such a block out as lost.
  bool salvage = false;
  // A row whose chain broke is left out (counted as a partial row left out)
  // instead of given with its unreachable values lost.
  bool wholeRowsOnly = false;
  // An index-organized table with an overflow segment: the data object number
  // its rows' tails carry there (0: none; leaf rows must then be whole).
  std::int32_t overflowDataObjectNo = 0;
  // Set for the one block being salvaged: a row that reaches outside the
  // block or does not decode is dropped instead of ending the block.
  bool salvaging = false;

  // Deleted rows instead of live ones: the table walker delivers the row
  // pieces whose deleted flag is set and whose bytes are still whole
  // (docs/format/row-pieces.md); the others are counted as overwritten.
  bool deletedRows = false;
};

// Reads one block of the table's list and walks it. Before any row is taken
// the block is checked: a data block (type 6) at its own address carrying
// dataObjectNo, with a valid checksum where the mode needs one. A block that
// fails is skipped and counted in context.report by reason; its rows never
// reach the sink. Returns 1 when the block cannot be read in full (counted
// as unreadable), 0 in every other case (including blocks skipped or given
// up part way).
std::int32_t ReadTableBlockRows(const WalkContext& context, std::int32_t objectNo,
                                std::int32_t dataObjectNo, std::int64_t blockIndex,
                                std::int32_t tableIndex);
std::int32_t ReadIotBlockRows(const WalkContext& context, std::int32_t objectNo,
                              std::int32_t dataObjectNo, std::int64_t blockIndex,
                              std::int32_t tableIndex);

// Eight characters '0'/'1', bit 0 (value 1) first.
std::string ByteToBits(std::uint8_t value);

}  // namespace kestrel

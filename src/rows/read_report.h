// The completeness report of one table read: what the block list held, which
// blocks gave rows, which were skipped and why, and what became of the row
// pieces. Every read ends with one, so a loss is never reported as success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/block_verdict.h"

namespace kestrel {

// The blocks one segment of a partitioned table gave the block list.
struct SegmentBlocks {
  std::string name;  // the partition (PARTITION.SUBPARTITION for a subpartition)
  std::int32_t dataObject = 0;
  std::int64_t blocksListed = 0;  // missing ones included
  std::int64_t missing = 0;
  bool deferred = false;  // no segment yet: nothing to list, nothing lost
  // Another segment of the table names its data object or segment header:
  // its blocks are listed for that one only, its own rows are lost.
  bool claimedByAnother = false;
  // Its blocks carry another data object than the dictionary names: lost,
  // or read under the one they carry (readAs, with salvage).
  bool ofAnotherObject = false;
  std::int32_t readAs = 0;
};

// Partial rows a report names by their head's address; the rest are counted.
inline constexpr std::size_t kListedPartialRows = 1000;

struct ReadReport {
  std::string table;  // OWNER.TABLE or the caption the read was started with
  std::int32_t dataObject = 0;
  bool finished = false;         // the walk reached the end of the block list
  bool dictionaryTable = false;  // read while the dictionary loads

  // Blocks.
  std::int64_t blocksListed = 0;    // block list entries, missing ones included
  std::int64_t blocksWithRows = 0;  // blocks that gave at least one row
  std::int64_t repeatedBlocks = 0;  // named twice by the extent map, read once
  // Skipped, not a loss.
  std::int64_t otherObject = 0;  // another data object's (e.g. left by a TRUNCATE)
  std::int64_t neverFormatted = 0;
  std::int64_t spaceBlocks = 0;  // segment headers, extent maps, space bitmaps
  std::int64_t jumped = 0;       // passed over on request (passOverBlocks)
  // Lost: their rows, if any, could not be taken.
  std::int64_t missing = 0;       // past the end of their file, or in a file not open
  std::int64_t unreadable = 0;    // could not be read in full
  std::int64_t wrongAddress = 0;  // the block names another address
  std::int64_t wrongType = 0;     // not a block type a segment holds
  std::int64_t badChecksum = 0;   // checksum failed and the block was left out
  // Extent maps that do not list their own header block: extents are lost.
  std::int64_t damagedMaps = 0;
  // Partitions passed over because another partition of the table names the
  // same data object or segment header (the dictionary contradicts itself).
  std::int64_t segmentsClaimedTwice = 0;
  // Segments whose header and blocks carry another data object than the
  // dictionary names ("dictionary and blocks disagree"): their rows are lost,
  // or with salvage read under the object the blocks carry (counted apart).
  std::int64_t segmentsOfAnotherObject = 0;
  std::int64_t segmentsReadAsCarried = 0;
  // Compressed blocks whose symbol table could not be read, and blocks of
  // archive (columnar) compression, which are not read.
  std::int64_t unreadableSymbolTables = 0;
  std::int64_t archiveCompressed = 0;
  // Checksum failed but rows were taken: by the grid read, or salvaged.
  std::int64_t checksumFailedRead = 0;

  // Rows.
  std::int64_t rowsDelivered = 0;
  std::int64_t rowsSalvaged = 0;        // of them, from blocks whose checksum failed
  std::int64_t deletedPieces = 0;       // row pieces marked deleted
  std::int64_t migratedHeads = 0;       // head pieces whose row lives elsewhere
  std::int64_t chainedPieces = 0;       // pieces of rows chained over several blocks
  std::int64_t brokenPieces = 0;        // row pieces that reach outside their block
  std::int64_t chainedRows = 0;         // rows joined from pieces through next-row addresses
  std::int64_t brokenChains = 0;        // of them, ended early: a piece could not be reached
  std::int64_t overwrittenDeleted = 0;  // deleted rows asked for whose bytes were overwritten
  std::int64_t undecodableValues = 0;   // values shown as "<bad value: ...>"
  std::int64_t lobsOutOfRow = 0;        // LOB values shown as "<LOB out of row>" (data not read)
  std::int64_t lobsCut = 0;             // LOB values cut at a chunk that could not be read
  std::int64_t lobsNotWritten = 0;      // LOB values a dump record cannot carry (written NULL)
  // Lost inside rows: rows delivered with values lost with a piece of them
  // (a broken chain or migration), and those values.
  std::int64_t partialRows = 0;
  std::int64_t lostValues = 0;
  std::int64_t partialRowsLeftOut = 0;  // of them, left out on request (not delivered)
  // Where the partial rows' head pieces lie ("file 4 block 9 slot 4"), in
  // read order: the first kListedPartialRows of them.
  std::vector<std::string> partialRowHeads;
  // Rows left out whole: a compressed row whose tokens cannot rebuild it.
  std::int64_t unexpandableRows = 0;

  // A partitioned table's segments in read order; empty otherwise.
  std::vector<SegmentBlocks> segments;

  // Blocks whose rows are lost: missing, unreadable, wrong address or type,
  // bad checksum where it is required; a damaged extent map counts as its
  // header block, whose map can no longer say what the segment held.
  // Compressed blocks that could not be read are lost too.
  std::int64_t lostBlocks() const {
    return missing + unreadable + wrongAddress + wrongType + badChecksum + damagedMaps +
           unreadableSymbolTables + archiveCompressed;
  }

  // Segments the dictionary contradicts, whose rows were not read.
  std::int64_t lostSegments() const { return segmentsClaimedTwice + segmentsOfAnotherObject; }

  // Rows delivered but not whole, rows left out, LOB values cut short, and
  // LOB values a dump could not write.
  std::int64_t lostInRows() const {
    return partialRows + unexpandableRows + lobsCut + lobsNotWritten;
  }
  // Anything lost at all: blocks, or parts of rows.
  bool lostAny() const {
    return lostBlocks() > 0 || lostInRows() > 0 || lostSegments() > 0;
  }

  // Keeps where a partial row's head lies, while fewer than
  // kListedPartialRows are kept (partialRows counts them all).
  void notePartialRow(std::string head);

  // Counts a skipped block under its verdict (kSegmentData counts nothing).
  void countSkipped(BlockVerdict verdict);

  // Adds what another walk over part of the same block list counted (blocks
  // by verdict, rows, pieces, values); the list's own counts stay.
  void addWalkCounts(const ReadReport& part);

  // One line: "HR.BIG_ROWS: 48 blocks listed, 40 with rows, 12000 rows; ..."
  // and for a partitioned table a line per segment after it:
  // "  partition P1 (data object 70010): 16 blocks listed".
  std::string summary() const;
  // The same as one JSON object (no line end).
  std::string json() const;
};

// "N blocks could not be read" for a report (or a count) of lost blocks.
std::string LostBlocksText(std::int64_t lost);
std::string LostBlocksText(const ReadReport& report);
// Everything the read lost, for a message: "2 blocks could not be read, 1 row
// not whole (3 values lost), 1 LOB cut short"; empty when nothing was lost.
std::string LossText(const ReadReport& report);

}  // namespace kestrel

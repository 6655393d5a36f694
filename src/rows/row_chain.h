// Following a row from its head piece through its next-row addresses, across
// blocks and datafiles, and joining the pieces' columns into the row's stored
// columns (docs/format/row-pieces.md). Blocks other than the one being walked
// are read from the open datafile set into this thread's own buffer, several
// at once when a chain goes on block after block in one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/byte_reader.h"
#include "rows/block_rows.h"
#include "rows/row_walker.h"

namespace kestrel {

// At most this many pieces make one row: a longer chain is taken as broken
// (about 128 MB of values in 8 KB blocks).
inline constexpr std::size_t kMaxChainPieces = 16384;
// Stored columns a row can have (4096 since extended column counts).
inline constexpr std::size_t kMaxStoredColumns = 4096;

struct ChainedRow {
  // The row's stored columns in order; nullopt is a NULL.
  std::vector<std::optional<std::vector<std::uint8_t>>> columns;
  std::size_t pieces = 0;    // pieces taken, the head included
  bool broken = false;       // a piece could not be taken: the row ends early
  std::string brokenReason;  // why and where, for the log and the lost values
  // Of a broken row: how many of columns are whole. The rest of the row from
  // there (a column cut at the break included) is lost, not NULL.
  std::size_t wholeColumns = 0;
  // Resets for the next row, keeping the storage.
  void clear();
};

// Collects the row whose head piece lies at offset row of block (slot
// headSlot of the row directory, counted from slot 0), walked at place for
// data object dataObjectNo. Pieces are taken until one with L; see
// row-pieces.md for what breaks a chain. Never reads outside a block image.
void CollectRowPieces(const WalkContext& context, const ByteView& block, const BlockPlace& place,
                      std::int32_t dataObjectNo, std::size_t headSlot, std::size_t row,
                      ChainedRow& out);

}  // namespace kestrel

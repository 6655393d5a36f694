// Taking a data block image apart through its row directory. Offsets inside
// the block are computed in std::size_t from fields of at most 16 bits, so no
// sum can overflow; every byte is read through ByteView.
#include "rows/block_rows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "rows/compressed_block.h"
#include "rows/row_chain.h"
#include "rows/row_piece.h"
#include "rows/row_values.h"

namespace kestrel {
namespace {

// Table data header, from the data header start K.
using data_header::kTableCountAt;
using data_header::kTableDirectoryAt;
using data_header::kTableEntryBytes;

// Index leaf header, from K.
using index_leaf::kKeyCountAt;
using index_leaf::kRowMarker;

using data_header::kKeyRowHeaderBytes;
constexpr std::size_t kTailBytes = 4;

// Row flag bits.
constexpr std::uint8_t kFlagLast = piece_flag::kLast;
constexpr std::uint8_t kFlagFirst = piece_flag::kFirst;
constexpr std::uint8_t kFlagDeleted = piece_flag::kDeleted;
constexpr std::uint8_t kFlagHead = piece_flag::kHead;
constexpr std::uint8_t kFlagClusterMember = piece_flag::kClusterMember;
constexpr std::uint8_t kFlagClusterKey = piece_flag::kClusterKey;

// A dump record's value length has 2 bytes.
constexpr std::size_t kLongestRecordValue = 0xFFFF;

// cc and nkey are single bytes: a leaf row has at most 255 + 255 columns.
constexpr std::size_t kMaxPieceColumns = 255;

enum class SlotResult {
  kNext,         // nothing delivered (the slot held no whole row of this table)
  kDelivered,    // a row went to the sink
  kDropped,      // left out: a salvaged row that did not decode, a partial row on request
  kGiveUpBlock,  // the row reaches outside the block: the rest is not trusted
};

// Reused from block to block: column positions and the row being assembled,
// the pieces of a chained row, and the extents of a block's live pieces.
struct WalkScratch {
  // The head piece of the row being assembled, named in the report when the
  // row comes out partial.
  const BlockPlace* place = nullptr;
  std::size_t slot = 0;
  std::vector<std::size_t> positions = std::vector<std::size_t>(2 * kMaxPieceColumns);
  std::vector<std::size_t> keyPositions = std::vector<std::size_t>(kMaxPieceColumns);
  RowAssembler row;
  ChainedRow chained;
  std::vector<std::pair<std::size_t, std::size_t>> liveExtents;
};

WalkScratch& Scratch() {
  thread_local WalkScratch scratch;
  return scratch;
}

std::optional<std::size_t> DataHeaderStart(const ByteView& block, const BlockPlace& place) {
  return DataHeaderStart(block, place.assm);
}

bool WholeLiveRow(std::uint8_t flag) {
  return (flag & kFlagFirst) && (flag & kFlagLast) && !(flag & kFlagDeleted);
}

// The head of a row whose columns lie (also) in other pieces: a chained row's
// first piece or a migrated row's stub, a cluster member's too. A cluster key
// row is never chained.
bool StartsChain(std::uint8_t flag) {
  return (flag & kFlagHead) && !((flag & kFlagFirst) && (flag & kFlagLast)) &&
         !(flag & kFlagClusterKey);
}

// Where a head piece lies: its slot, its offset, and the block's data header
// and row directory (a cluster member's key row is found through them).
struct RowSpot {
  std::size_t slot;
  std::size_t row;
  std::size_t dataHeader;
  std::size_t rowDirectory;
};

bool JumpsBlock(const WalkContext& context, std::int64_t blockIndex) {
  return std::binary_search(context.passOverBlocks.begin(), context.passOverBlocks.end(),
                            blockIndex);
}

void LogBlock(const WalkContext& context, std::int32_t dataObjectNo, const BlockPlace& place,
              std::size_t slots) {
  if (!context.log) return;
  context.log->write(std::to_string(dataObjectNo) + context.logWords.dataPage +
                     std::to_string(place.blockNo) + context.logWords.fileId +
                     std::to_string(FileNumberOf(context, place)) + "kdbtnrow" +
                     std::to_string(slots));
}

void LogUntakenRow(const WalkContext& context, const BlockPlace& place, std::size_t slot,
                   std::uint8_t flag, std::size_t offset) {
  if (!context.log) return;
  context.log->write("非正常行数据页,fileid" + std::to_string(FileNumberOf(context, place)) +
                     "|pageid" +
                     std::to_string(place.blockNo) + "islotcn" + std::to_string(slot) + "|rowflag" +
                     ByteToBits(flag) + "pageoffset" + std::to_string(offset));
}

// Adds the stored value at position to the row; false when it reaches past
// the block (the caller gives up the block).
bool AddStoredValue(WalkScratch& scratch, const WalkContext& context, const ByteView& block,
                    const Trdsyscolumns& column, std::size_t position) {
  const StoredValue value = ReadStoredValue(block, position);
  switch (value.kind) {
    case StoredValueKind::kPastBlock:
      return false;
    case StoredValueKind::kNull:
      scratch.row.addNull();
      return true;
    case StoredValueKind::kValue:
      scratch.row.addValue(column, value.bytes, context.decode);
      return true;
  }
  return false;
}

// "file 4 block 12 slot 3": where a row's head piece lies, by the file's
// Oracle number.
std::string HeadText(const WalkContext& context, const BlockPlace& place, std::size_t slot) {
  return "file " + std::to_string(FileNumberOf(context, place)) + " block " + std::to_string(place.blockNo) + " slot " +
         std::to_string(slot);
}

// Hands the assembled row to its sink, counting it. A salvaged row with a
// value that does not decode is left out: its block is known to be damaged.
SlotResult Deliver(const WalkContext& context, WalkScratch& scratch, std::int32_t objectNo,
                   bool allowDictionary) {
  ReadReport* report = context.report;
  if (context.deletedRows && scratch.row.undecodableValues() > 0) {
    // A deleted row's bytes that no longer decode were written over.
    if (report) ++report->overwrittenDeleted;
    return SlotResult::kDropped;
  }
  if (report) report->undecodableValues += scratch.row.undecodableValues();
  if (report) report->lobsOutOfRow += scratch.row.lobsOutOfRow();
  if (report) report->lobsCut += scratch.row.lobsCut();
  if (report) report->lobsNotWritten += scratch.row.lobsNotWritten();
  if (scratch.row.lostValues() > 0) {
    if (report) {
      ++report->partialRows;
      report->lostValues += scratch.row.lostValues();
      if (scratch.place) report->notePartialRow(HeadText(context, *scratch.place, scratch.slot));
    }
    if (context.wholeRowsOnly) {
      if (report) ++report->partialRowsLeftOut;
      return SlotResult::kDropped;
    }
  }
  if (context.salvaging && scratch.row.undecodableValues() > 0) {
    if (report) ++report->brokenPieces;
    return SlotResult::kDropped;
  }
  scratch.row.deliver(context, objectNo, allowDictionary);
  if (report) {
    ++report->rowsDelivered;
    if (context.salvaging) ++report->rowsSalvaged;
  }
  return SlotResult::kDelivered;
}

// Counts a row piece the walkers do not take, by what its flag says it is.
void CountUntakenPiece(const WalkContext& context, std::uint8_t flag) {
  if (!context.report) return;
  if (flag & kFlagDeleted) {
    ++context.report->deletedPieces;
  } else if ((flag & kFlagHead) && !(flag & (kFlagFirst | kFlagLast))) {
    ++context.report->migratedHeads;
  } else {
    ++context.report->chainedPieces;
  }
}

// Ends a block's slot loop: a row that reached outside the block leaves the
// rest of the slots unread (counted as broken), except while salvaging, where
// only that row is dropped. Returns true when the loop goes on.
bool GoOnAfter(const WalkContext& context, SlotResult result, std::size_t slot, std::size_t slots,
               bool& delivered) {
  if (result == SlotResult::kDelivered) delivered = true;
  if (result != SlotResult::kGiveUpBlock) return true;
  if (context.report) {
    context.report->brokenPieces += context.salvaging ? 1 : static_cast<std::int64_t>(slots - slot);
  }
  return context.salvaging;
}

void CountBlockRows(const WalkContext& context, bool delivered) {
  if (delivered && context.report) ++context.report->blocksWithRows;
}

// The cluster key row a member row names, found by LoadKeyRow.
struct KeyRow {
  SlotResult failed = SlotResult::kNext;  // what to do when columns is nullopt
  std::optional<std::size_t> columns;     // the key columns' count (kcc)
};

// The cluster key row the member row at offset row names (the slot in its
// header's fourth byte): its key columns' positions into scratch.keyPositions,
// and their count. A slot that names no key row passes over the member row;
// a key row placed past the block gives up the rest of the block.
KeyRow LoadKeyRow(const ByteView& block, std::size_t dataHeader, std::size_t rowDirectory,
                  std::size_t row, WalkScratch& scratch) {
  const auto keySlot = block.u8(row + 3);
  if (!keySlot) return {};
  const auto keyOffset = block.u16(rowDirectory + 2 * std::size_t{*keySlot});
  if (!keyOffset) return {};
  const std::size_t keyRow = dataHeader + *keyOffset;
  if (keyRow >= block.size()) return {SlotResult::kGiveUpBlock, std::nullopt};
  const auto keyColumns = block.u8(keyRow + 2);
  if (!keyColumns) return {};
  RecordColumnPositions(block, keyRow + kKeyRowHeaderBytes,
                        std::span<std::size_t>(scratch.keyPositions.data(), *keyColumns));
  return {SlotResult::kNext, std::size_t{*keyColumns}};
}

// Whether the table's columns are stored in its own order, each decoded
// (SEGCOL# 1, 2, 3 …): a dump record is then the stored values as they stand.
bool StoredInColumnOrder(const WalkContext& context) {
  for (std::size_t i = 0; i < context.columns.size(); ++i) {
    const Trdsyscolumns& column = context.columns[i];
    if (column.segColNo != static_cast<std::int64_t>(i) + 1 ||
        IsWalkedAsNull(column.typeNo, context.dumpRecords) ||
        (context.dumpRecords && IsLobType(column.typeNo))) {
      return false;
    }
  }
  return true;
}

// Column i of a cluster member row whose key row has keyColumns columns
// (nullopt: no cluster member): a key column is added from the key row and
// the result says how that went; any other column's stored position is moved
// past the key columns, and nullopt says to go on with it.
std::optional<SlotResult> AddKeyColumn(const WalkContext& context, const ByteView& block,
                                       std::optional<std::size_t> keyColumns, std::size_t i,
                                       std::int64_t& stored, WalkScratch& scratch) {
  if (!keyColumns) return std::nullopt;
  if (i < *keyColumns) {
    return AddStoredValue(scratch, context, block, context.columns[i], scratch.keyPositions[i])
               ? SlotResult::kNext
               : SlotResult::kGiveUpBlock;
  }
  stored -= static_cast<std::int64_t>(*keyColumns);
  return std::nullopt;
}

SlotResult TakeTableRow(const WalkContext& context, const ByteView& block, std::size_t dataHeader,
                        std::size_t rowDirectory, std::size_t row, std::int32_t objectNo,
                        bool storedInOrder, WalkScratch& scratch) {
  const std::uint8_t flag = *block.u8(row);
  const auto cc = block.u8(row + 2);
  if (!cc) return SlotResult::kNext;
  if (storedInOrder && context.dumpRecords && !context.salvaging && !context.deletedRows &&
      !(flag & kFlagClusterMember)) {
    scratch.row.begin(context);
    if (!scratch.row.addStoredColumns(block, row + PieceHeaderBytes(flag), *cc,
                                      context.columns.size())) {
      return SlotResult::kGiveUpBlock;
    }
    return Deliver(context, scratch, objectNo, true);
  }
  const std::span<std::size_t> positions(scratch.positions.data(), *cc);
  RecordColumnPositions(block, row + PieceHeaderBytes(flag), positions);

  const bool clusterMember = (flag & kFlagClusterMember) != 0;
  std::optional<std::size_t> keyColumns;
  if (clusterMember) {
    const KeyRow key = LoadKeyRow(block, dataHeader, rowDirectory, row, scratch);
    if (!key.columns) return key.failed;
    keyColumns = key.columns;
  }
  scratch.row.begin(context);
  for (std::size_t i = 0; i < context.columns.size(); ++i) {
    const Trdsyscolumns& column = context.columns[i];
    if (IsWalkedAsNull(column.typeNo, context.dumpRecords)) {
      scratch.row.addNull();
      continue;
    }
    std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (const auto taken = AddKeyColumn(context, block, keyColumns, i, stored, scratch)) {
      if (*taken == SlotResult::kGiveUpBlock) return *taken;
      continue;
    }
    // Columns past cc are trailing NULLs Oracle did not store; a position
    // below 0 (SEGCOL# 0, or not above the key columns) names nothing.
    if (stored < 0 || stored >= static_cast<std::int64_t>(*cc)) {
      scratch.row.addNull();
      continue;
    }
    if (!AddStoredValue(scratch, context, block, column,
                        positions[static_cast<std::size_t>(stored)])) {
      return SlotResult::kGiveUpBlock;
    }
  }
  return Deliver(context, scratch, objectNo, true);
}

// "row chain broken after the head at file 4 block 12 slot 3: <why, where>"
// for the values a broken row lost.
std::string BrokenRowText(const WalkContext& context, const BlockPlace& place, std::size_t slot,
                          const ChainedRow& chained) {
  return "row chain broken after the head at " + HeadText(context, place, slot) + ": " +
         chained.brokenReason;
}

void LogBrokenChain(const WalkContext& context, const BlockPlace& place, std::size_t slot,
                    const std::string& reason) {
  if (!context.log) return;
  context.log->write("broken row chain from the head at " + HeadText(context, place, slot) + ": " +
                     reason);
}

void LogLongDumpValue(const WalkContext& context, const BlockPlace& place, std::size_t slot,
                      std::size_t bytes) {
  if (!context.log) return;
  context.log->write("dump: a value of " + std::to_string(bytes) + " bytes in the row at " +
                     HeadText(context, place, slot) +
                     " is longer than a dump record holds; written as NULL, counted as lost");
}

// A chained or migrated row, from its head piece: the pieces' stored columns
// joined, delivered once here. A chain that breaks still gives what was read.
// A cluster member's row takes its key columns from its key row in the
// head's block, as a whole member row does; its pieces hold the rest.
SlotResult TakeChainedRow(const WalkContext& context, const ByteView& block,
                          const BlockPlace& place, std::int32_t dataObjectNo,
                          const RowSpot& spot, std::int32_t objectNo, WalkScratch& scratch) {
  const std::size_t slot = spot.slot;
  const std::size_t row = spot.row;
  std::optional<std::size_t> keyColumns;
  if (*block.u8(row) & kFlagClusterMember) {
    const KeyRow key = LoadKeyRow(block, spot.dataHeader, spot.rowDirectory, row, scratch);
    if (!key.columns) return key.failed;
    keyColumns = key.columns;
  }
  ChainedRow& chained = scratch.chained;
  CollectRowPieces(context, block, place, dataObjectNo, slot, row, chained);
  if (ReadReport* report = context.report) {
    ++report->chainedRows;
    const std::uint8_t flag = *block.u8(row);
    if (!(flag & kFlagFirst)) ++report->migratedHeads;
    if (chained.broken) ++report->brokenChains;
  }
  if (chained.broken) LogBrokenChain(context, place, slot, chained.brokenReason);

  const std::string lostReason = chained.broken ? BrokenRowText(context, place, slot, chained) : "";
  scratch.row.begin(context);
  for (std::size_t i = 0; i < context.columns.size(); ++i) {
    const Trdsyscolumns& column = context.columns[i];
    std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (IsWalkedAsNull(column.typeNo, context.dumpRecords)) {
      scratch.row.addNull();
      continue;
    }
    if (const auto taken = AddKeyColumn(context, block, keyColumns, i, stored, scratch)) {
      if (*taken == SlotResult::kGiveUpBlock) return *taken;
      continue;
    }
    if (stored < 0) {
      scratch.row.addNull();
      continue;
    }
    if (chained.broken && stored >= static_cast<std::int64_t>(chained.wholeColumns)) {
      // Past the break: the row goes on in a piece that cannot be taken.
      scratch.row.addLost(column, lostReason);
      continue;
    }
    if (stored >= static_cast<std::int64_t>(chained.columns.size())) {
      scratch.row.addNull();
      continue;
    }
    const auto& value = chained.columns[static_cast<std::size_t>(stored)];
    if (value && context.dumpRecords && value->size() > kLongestRecordValue) {
      // A joined value (a LONG) too long for a dump record's 2-byte length:
      // written as NULL, the value lost.
      LogLongDumpValue(context, place, slot, value->size());
      scratch.row.addLost(column, "longer than a dump record holds");
    } else if (!value) {
      scratch.row.addNull();
    } else {
      scratch.row.addValue(column, *value, context.decode);
    }
  }
  return Deliver(context, scratch, objectNo, true);
}

// The extents [start, end) of the block's pieces that are not deleted, in
// any table, for telling whether a deleted row's bytes were reused.
void RecordLiveExtents(const ByteView& block, const RowDirectory& directory,
                       std::vector<std::pair<std::size_t, std::size_t>>& extents) {
  extents.clear();
  for (std::size_t slot = 0; slot < directory.slots; ++slot) {
    const auto row = PieceOffset(block, directory, slot);
    if (!row) continue;
    if (*block.u8(*row) & kFlagDeleted) continue;
    extents.emplace_back(*row, PieceEnd(block, *row));
  }
}

// Whether a deleted piece still holds its own bytes: whole inside the block
// before the tail and clear of every live piece.
bool DeletedPieceWhole(const ByteView& block, std::size_t row,
                       const std::vector<std::pair<std::size_t, std::size_t>>& liveExtents) {
  const std::size_t end = PieceEnd(block, row);
  if (block.size() < kTailBytes || end > block.size() - kTailBytes) return false;
  for (const auto& [start, stop] : liveExtents) {
    if (row < stop && start < end) return false;
  }
  return true;
}

// A leaf row whose piece is a head without L: the columns past the leaf
// (PCTTHRESHOLD / INCLUDING) lie in the overflow segment, reached by the
// piece's next-row address (docs/format/iot.md). The leaf's key columns, then
// every piece's columns, make the stored row; a tail that cannot be read is
// counted as a broken chain and its columns come back NULL.
SlotResult TakeOverflowedLeafRow(const WalkContext& context, const ByteView& block,
                                 const BlockPlace& place, std::size_t slot, std::size_t header,
                                 std::size_t keyCount, std::int32_t objectNo,
                                 WalkScratch& scratch) {
  ChainedRow& chained = scratch.chained;
  CollectRowPieces(context, block, place, context.overflowDataObjectNo, slot, header, chained);
  if (ReadReport* report = context.report) {
    ++report->chainedRows;
    if (chained.broken) ++report->brokenChains;
  }
  if (chained.broken) LogBrokenChain(context, place, slot, "overflow: " + chained.brokenReason);

  const std::string lostReason =
      chained.broken ? "overflow " + BrokenRowText(context, place, slot, chained) : "";
  scratch.row.begin(context);
  for (const Trdsyscolumns& column : context.columns) {
    const std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (IsWalkedAsNull(column.typeNo, context.dumpRecords) || stored < 0) {
      scratch.row.addNull();
      continue;
    }
    if (static_cast<std::size_t>(stored) < keyCount) {
      if (!AddStoredValue(scratch, context, block, column,
                          scratch.positions[static_cast<std::size_t>(stored)])) {
        return SlotResult::kGiveUpBlock;
      }
      continue;
    }
    const std::size_t inPieces = static_cast<std::size_t>(stored) - keyCount;
    if (chained.broken && inPieces >= chained.wholeColumns) {
      scratch.row.addLost(column, lostReason);
    } else if (inPieces >= chained.columns.size() || !chained.columns[inPieces]) {
      scratch.row.addNull();
    } else {
      scratch.row.addValue(column, *chained.columns[inPieces], context.decode);
    }
  }
  return Deliver(context, scratch, objectNo, true);
}

SlotResult TakeLeafRow(const WalkContext& context, const ByteView& block, const BlockPlace& place,
                       std::size_t slot, std::size_t row, std::size_t keyCount,
                       std::int32_t objectNo, WalkScratch& scratch) {
  if (block.u8(row) != kRowMarker) return SlotResult::kNext;
  const std::size_t header = RecordColumnPositions(
      block, row + 2, std::span<std::size_t>(scratch.positions.data(), keyCount));
  const auto flag = block.u8(header);
  if (!flag) return SlotResult::kNext;
  if (context.overflowDataObjectNo != 0 && (*flag & kFlagHead) && (*flag & kFlagFirst) &&
      !(*flag & (kFlagLast | kFlagDeleted))) {
    return TakeOverflowedLeafRow(context, block, place, slot, header, keyCount, objectNo, scratch);
  }
  if (!WholeLiveRow(*flag)) {
    CountUntakenPiece(context, *flag);
    return SlotResult::kNext;
  }
  const auto cc = block.u8(header + 2);
  if (!cc) return SlotResult::kNext;
  RecordColumnPositions(block, header + PieceHeaderBytes(*flag),
                        std::span<std::size_t>(scratch.positions.data() + keyCount, *cc));
  const std::int64_t storedColumns = static_cast<std::int64_t>(keyCount + *cc);

  scratch.row.begin(context);
  for (const Trdsyscolumns& column : context.columns) {
    const std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (IsWalkedAsNull(column.typeNo, context.dumpRecords) || stored < 0 || stored >= storedColumns) {
      scratch.row.addNull();
      continue;
    }
    if (!AddStoredValue(scratch, context, block, column,
                        scratch.positions[static_cast<std::size_t>(stored)])) {
      return SlotResult::kGiveUpBlock;
    }
  }
  return Deliver(context, scratch, objectNo, false);
}

// A slot offset is usable when it points past the slots of this directory
// (the row directory itself cannot hold a row), is not 0 and lies in the block.
bool UsableRowOffset(std::size_t row, std::size_t firstSlotAt, std::size_t slots,
                     std::size_t blockSize) {
  return row > firstSlotAt + 2 * slots + 1 && row != 0 && row < blockSize;
}

}  // namespace

std::int64_t FileNumberOf(const WalkContext& context, const BlockPlace& place) {
  const bool known = context.files && place.fileIndex < context.files->dataFiles.size() &&
                     context.files->dataFiles[place.fileIndex].fileNo > 0;
  return known ? std::int64_t{context.files->dataFiles[place.fileIndex].fileNo}
               : static_cast<std::int64_t>(place.fileIndex);
}

std::int32_t WalkTableBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                                 std::int32_t objectNo, std::int32_t dataObjectNo,
                                 std::int32_t tableIndex) {
  const ByteView block(image, place.order);
  if (block.u8(0) != block::kTypeData) return 0;
  // A dump must not carry rows of a block that may be torn; the grid may.
  if (context.dumpRecords && !context.salvaging && !place.checksumGood && !BlockChecksumOk(image)) {
    return 0;
  }
  const auto dataHeader = DataHeaderStart(block, place);
  if (!dataHeader) return 0;
  if (IsCompressedBlock(block, *dataHeader)) {
    // Rows stored through a symbol table: their own directory layout and walk.
    if (JumpsBlock(context, place.blockIndex)) {
      if (context.report) ++context.report->jumped;
      return 0;
    }
    WalkCompressedBlock(context, block, place, *dataHeader, objectNo, tableIndex);
    return 0;
  }
  const auto tableCount = block.u8(*dataHeader + kTableCountAt);
  if (!tableCount || tableIndex < 0 || tableIndex + 1 > *tableCount) return 0;
  const std::size_t entry =
      *dataHeader + kTableDirectoryAt + kTableEntryBytes * static_cast<std::size_t>(tableIndex);
  const auto firstSlot = block.u16(entry);
  const auto slots = block.u16(entry + 2);
  if (!firstSlot || !slots) return 0;
  const std::size_t rowDirectory =
      *dataHeader + kTableDirectoryAt + kTableEntryBytes * std::size_t{*tableCount};
  const std::size_t firstSlotAt = rowDirectory + 2 * std::size_t{*firstSlot};

  LogBlock(context, dataObjectNo, place, *slots);
  if (JumpsBlock(context, place.blockIndex)) {
    if (context.report) ++context.report->jumped;
    return 0;
  }

  WalkScratch& scratch = Scratch();
  const bool storedInOrder = StoredInColumnOrder(context);
  if (context.deletedRows) {
    const auto directory = ReadRowDirectory(block, place.assm);
    scratch.liveExtents.clear();
    if (directory) RecordLiveExtents(block, *directory, scratch.liveExtents);
  }
  bool delivered = false;
  for (std::size_t r = 0; r < *slots; ++r) {
    const auto offset = block.u16(firstSlotAt + 2 * r);
    if (!offset) break;  // this slot and every later one lie outside the block
    const std::size_t row = *dataHeader + *offset;
    if (!UsableRowOffset(row, firstSlotAt, *slots, block.size())) continue;
    const std::uint8_t flag = *block.u8(row);
    const std::size_t slot = std::size_t{*firstSlot} + r;
    scratch.place = &place;
    scratch.slot = slot;
    SlotResult result = SlotResult::kNext;
    if (context.deletedRows) {
      // Only a deleted row's head is taken; everything else is passed over.
      if (!(flag & kFlagDeleted) || !(flag & kFlagHead)) continue;
      if (DeletedPieceWhole(block, row, scratch.liveExtents)) {
        if (StartsChain(flag)) {
          result = TakeChainedRow(context, block, place, dataObjectNo,
                                  {slot, row, *dataHeader, rowDirectory}, objectNo, scratch);
        } else if ((flag & kFlagFirst) && (flag & kFlagLast)) {
          result = TakeTableRow(context, block, *dataHeader, rowDirectory, row, objectNo,
                                storedInOrder, scratch);
        }
      } else {
        result = SlotResult::kGiveUpBlock;
      }
      if (result == SlotResult::kGiveUpBlock) {
        if (context.report) ++context.report->overwrittenDeleted;
        continue;
      }
    } else if ((flag & kFlagHead) && WholeLiveRow(flag)) {
      result = TakeTableRow(context, block, *dataHeader, rowDirectory, row, objectNo,
                            storedInOrder, scratch);
    } else if (StartsChain(flag) && !(flag & kFlagDeleted)) {
      result = TakeChainedRow(context, block, place, dataObjectNo,
                              {slot, row, *dataHeader, rowDirectory}, objectNo, scratch);
    } else {
      // A deleted row, or a piece that is reached only through its head.
      LogUntakenRow(context, place, r, flag, row);
      CountUntakenPiece(context, flag);
      continue;
    }
    if (!GoOnAfter(context, result, r, *slots, delivered)) break;
  }
  scratch.row.dropUndelivered();
  scratch.place = nullptr;
  CountBlockRows(context, delivered);
  return 0;
}

std::int32_t WalkIotBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                               std::int32_t objectNo, std::int32_t dataObjectNo) {
  const ByteView block(image, place.order);
  if (block.u8(0) != block::kTypeData) return 0;
  if (!context.salvaging && !place.checksumGood && !BlockChecksumOk(image)) return 0;
  const auto dataHeader = DataHeaderStart(block, place);
  if (!dataHeader) return 0;
  const auto keyCount = block.u8(*dataHeader + kKeyCountAt);
  const auto slots = block.u16(*dataHeader + index_leaf::kSlotCountAt);
  if (!keyCount || !slots) return 0;
  const std::size_t firstSlotAt = *dataHeader + index_leaf::kDirectoryAt;

  LogBlock(context, dataObjectNo, place, *slots);
  if (JumpsBlock(context, place.blockIndex)) {
    if (context.report) ++context.report->jumped;
    return 0;
  }

  WalkScratch& scratch = Scratch();
  bool delivered = false;
  for (std::size_t r = 0; r < *slots; ++r) {
    const auto offset = block.u16(firstSlotAt + 2 * r);
    if (!offset) break;
    const std::size_t row = *dataHeader + *offset;
    if (!UsableRowOffset(row, firstSlotAt, *slots, block.size())) continue;
    scratch.place = &place;
    scratch.slot = r;
    const SlotResult result =
        TakeLeafRow(context, block, place, r, row, *keyCount, objectNo, scratch);
    if (!GoOnAfter(context, result, r, *slots, delivered)) break;
  }
  scratch.row.dropUndelivered();
  scratch.place = nullptr;
  CountBlockRows(context, delivered);
  return 0;
}

}  // namespace kestrel

// Taking a data block image apart through its row directory. Offsets inside
// the block are computed in std::size_t from fields of at most 16 bits, so no
// sum can overflow; every byte is read through ByteView.
#include "rows/block_rows.h"

#include <optional>
#include <string>
#include <vector>

#include "common/trim.h"
#include "datafile/block_checks.h"
#include "rows/row_values.h"

namespace kestrel {
namespace {

constexpr std::uint8_t kDataBlockType = 6;
// Only the low-order byte of the 2-byte ITL count is read: byte 36 in a
// little-endian file, byte 37 in a big-endian one.
constexpr std::size_t kItlCountLittle = 36;
constexpr std::size_t kItlCountBig = 37;
constexpr std::size_t kItlStartMssm = 44;
constexpr std::size_t kItlStartAssm = 52;
constexpr std::size_t kItlEntryBytes = 24;

// Table data header, from the data header start K.
constexpr std::size_t kTableCountAt = 1;
constexpr std::size_t kTableDirectoryAt = 14;
constexpr std::size_t kTableEntryBytes = 4;

// Index leaf header, from K.
constexpr std::size_t kLeafKeyCountAt = 3;
constexpr std::size_t kLeafSlotCountAt = 8;
constexpr std::size_t kLeafDirectoryAt = 36;
constexpr std::uint8_t kLeafRowMarker = 4;

constexpr std::size_t kKeyRowHeaderBytes = 19;
constexpr std::size_t kHeadAddressBytes = 6;

// Row flag bits.
constexpr std::uint8_t kFlagLast = 0x04;
constexpr std::uint8_t kFlagFirst = 0x08;
constexpr std::uint8_t kFlagDeleted = 0x10;
constexpr std::uint8_t kFlagHead = 0x20;
constexpr std::uint8_t kFlagClusterMember = 0x40;

// cc and nkey are single bytes: a leaf row has at most 255 + 255 columns.
constexpr std::size_t kMaxPieceColumns = 255;

enum class SlotResult {
  kNext,         // nothing delivered (the slot held no whole row of this table)
  kDelivered,    // a row went to the sink
  kDropped,      // a salvaged row that did not decode: left out
  kGiveUpBlock,  // the row reaches outside the block: the rest is not trusted
};

// Reused from block to block: column positions and the row being assembled.
struct WalkScratch {
  std::vector<std::size_t> positions = std::vector<std::size_t>(2 * kMaxPieceColumns);
  std::vector<std::size_t> keyPositions = std::vector<std::size_t>(kMaxPieceColumns);
  RowAssembler row;
};

WalkScratch& Scratch() {
  thread_local WalkScratch scratch;
  return scratch;
}

std::optional<std::size_t> DataHeaderStart(const ByteView& block, const BlockPlace& place) {
  const auto itc = block.u8(place.order == ByteOrder::kBig ? kItlCountBig : kItlCountLittle);
  if (!itc) return std::nullopt;
  return (place.assm ? kItlStartAssm : kItlStartMssm) + kItlEntryBytes * *itc;
}

bool WholeLiveRow(std::uint8_t flag) {
  return (flag & kFlagFirst) && (flag & kFlagLast) && !(flag & kFlagDeleted);
}

// Header bytes before the first column: flag, lock, cc, then the cluster key
// slot of a cluster member and the head address of a piece that is not a head.
std::size_t PieceHeaderBytes(std::uint8_t flag) {
  return 3 + ((flag & kFlagClusterMember) ? 1 : 0) + ((flag & kFlagHead) ? 0 : kHeadAddressBytes);
}

const std::string& Message(const WalkContext& context, Msg k) {
  static const MessageList english = BuildEnglishMessages();
  return MessageText(context.messages ? *context.messages : english, k);
}

bool JumpsBlock(const WalkContext& context, std::int64_t blockIndex) {
  if (!context.jumpPages) return false;
  return TrimControls(context.jumpList).find("|" + std::to_string(blockIndex) + "|") !=
         std::string::npos;
}

void LogBlock(const WalkContext& context, std::int32_t dataObjectNo, const BlockPlace& place,
              std::size_t slots) {
  if (!context.log) return;
  context.log->write(std::to_string(dataObjectNo) + Message(context, Msg::kDataPage) +
                     std::to_string(place.blockNo) + Message(context, Msg::kFileId) +
                     std::to_string(place.fileIndex) + "kdbtnrow" + std::to_string(slots));
}

void LogUntakenRow(const WalkContext& context, const BlockPlace& place, std::size_t slot,
                   std::uint8_t flag, std::size_t offset) {
  if (!context.log) return;
  context.log->write("非正常行数据页,fileid" + std::to_string(place.fileIndex) + "|pageid" +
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

// Hands the assembled row to its sink, counting it. A salvaged row with a
// value that does not decode is left out: its block is known to be damaged.
SlotResult Deliver(const WalkContext& context, WalkScratch& scratch, std::int32_t objectNo,
                   bool allowDictionary) {
  ReadReport* report = context.report;
  if (report) report->undecodableValues += scratch.row.undecodableValues();
  if (report) report->lobsOutOfRow += scratch.row.lobsOutOfRow();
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

// The cluster key row a member row names, loaded once per row.
struct KeyRow {
  bool loaded = false;
  std::size_t columnCount = 0;  // kcc
};

// Whether the table's columns are stored in its own order, each decoded
// (SEGCOL# 1, 2, 3 …): a dump record is then the stored values as they stand.
bool StoredInColumnOrder(const WalkContext& context) {
  for (std::size_t i = 0; i < context.columns.size(); ++i) {
    const Trdsyscolumns& column = context.columns[i];
    if (column.segColNo != static_cast<std::int64_t>(i) + 1 ||
        IsWalkedAsNull(column.typeNo, context.dumpMode)) {
      return false;
    }
  }
  return true;
}

SlotResult TakeTableRow(const WalkContext& context, const ByteView& block, std::size_t dataHeader,
                        std::size_t rowDirectory, std::size_t row, std::int32_t objectNo,
                        bool storedInOrder, WalkScratch& scratch) {
  const std::uint8_t flag = *block.u8(row);
  const auto cc = block.u8(row + 2);
  if (!cc) return SlotResult::kNext;
  if (storedInOrder && context.dumpMode && !context.salvaging && !(flag & kFlagClusterMember)) {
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
  KeyRow key;
  scratch.row.begin(context);
  for (std::size_t i = 0; i < context.columns.size(); ++i) {
    const Trdsyscolumns& column = context.columns[i];
    if (IsWalkedAsNull(column.typeNo, context.dumpMode)) {
      scratch.row.addNull();
      continue;
    }
    std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (clusterMember) {
      if (!key.loaded) {
        const auto keySlot = block.u8(row + 3);
        if (!keySlot) return SlotResult::kNext;
        const auto keyOffset = block.u16(rowDirectory + 2 * std::size_t{*keySlot});
        if (!keyOffset) return SlotResult::kNext;
        const std::size_t keyRow = dataHeader + *keyOffset;
        if (keyRow >= block.size()) return SlotResult::kGiveUpBlock;
        const auto keyColumns = block.u8(keyRow + 2);
        if (!keyColumns) return SlotResult::kNext;
        key = {true, *keyColumns};
        RecordColumnPositions(block, keyRow + kKeyRowHeaderBytes,
                              std::span<std::size_t>(scratch.keyPositions.data(), *keyColumns));
      }
      if (i < key.columnCount) {
        if (!AddStoredValue(scratch, context, block, column, scratch.keyPositions[i])) {
          return SlotResult::kGiveUpBlock;
        }
        continue;
      }
      stored -= static_cast<std::int64_t>(key.columnCount);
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

SlotResult TakeLeafRow(const WalkContext& context, const ByteView& block, std::size_t row,
                       std::size_t keyCount, std::int32_t objectNo, WalkScratch& scratch) {
  if (block.u8(row) != kLeafRowMarker) return SlotResult::kNext;
  const std::size_t header = RecordColumnPositions(
      block, row + 2, std::span<std::size_t>(scratch.positions.data(), keyCount));
  const auto flag = block.u8(header);
  if (!flag) return SlotResult::kNext;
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
    if (IsWalkedAsNull(column.typeNo, context.dumpMode) || stored < 0 || stored >= storedColumns) {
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

std::int32_t WalkTableBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                                 std::int32_t objectNo, std::int32_t dataObjectNo,
                                 std::int32_t tableIndex) {
  const ByteView block(image, place.order);
  if (block.u8(0) != kDataBlockType) return 0;
  // A dump must not carry rows of a block that may be torn; the grid may.
  if (context.dumpMode && !context.salvaging && !place.checksumGood && !BlockChecksumOk(image)) {
    return 0;
  }
  const auto dataHeader = DataHeaderStart(block, place);
  if (!dataHeader) return 0;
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
  bool delivered = false;
  for (std::size_t r = 0; r < *slots; ++r) {
    const auto offset = block.u16(firstSlotAt + 2 * r);
    if (!offset) break;  // this slot and every later one lie outside the block
    const std::size_t row = *dataHeader + *offset;
    if (!UsableRowOffset(row, firstSlotAt, *slots, block.size())) continue;
    const std::uint8_t flag = *block.u8(row);
    if (!WholeLiveRow(flag)) {
      LogUntakenRow(context, place, r, flag, row);
      CountUntakenPiece(context, flag);
      continue;
    }
    const SlotResult result =
        TakeTableRow(context, block, *dataHeader, rowDirectory, row, objectNo, storedInOrder,
                     scratch);
    if (!GoOnAfter(context, result, r, *slots, delivered)) break;
  }
  scratch.row.dropUndelivered();
  CountBlockRows(context, delivered);
  return 0;
}

std::int32_t WalkIotBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                               std::int32_t objectNo, std::int32_t dataObjectNo) {
  const ByteView block(image, place.order);
  if (block.u8(0) != kDataBlockType) return 0;
  if (!context.salvaging && !place.checksumGood && !BlockChecksumOk(image)) return 0;
  const auto dataHeader = DataHeaderStart(block, place);
  if (!dataHeader) return 0;
  const auto keyCount = block.u8(*dataHeader + kLeafKeyCountAt);
  const auto slots = block.u16(*dataHeader + kLeafSlotCountAt);
  if (!keyCount || !slots) return 0;
  const std::size_t firstSlotAt = *dataHeader + kLeafDirectoryAt;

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
    const SlotResult result = TakeLeafRow(context, block, row, *keyCount, objectNo, scratch);
    if (!GoOnAfter(context, result, r, *slots, delivered)) break;
  }
  scratch.row.dropUndelivered();
  CountBlockRows(context, delivered);
  return 0;
}

}  // namespace kestrel

// Compressed table blocks: the extended data header, the symbol table of
// table 0 expanded once per block, and the rows of table 1 expanded through
// it (docs/format/compression.md). Token rows and data rows each come in two
// forms; the row directory decides which one a stored row is. Offsets are
// std::size_t sums of fields of at most 16 bits; every byte is read through
// ByteView.
#include "rows/compressed_block.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafile/block_format.h"
#include "rows/column_decoder.h"
#include "rows/row_piece.h"
#include "rows/row_values.h"

namespace kestrel {
namespace {

using data_header::kCompressedFlag;  // kdbh flag

// The extended data header, from K.
using data_header::kTableCountAt;
constexpr std::size_t kCompressionFlagsAt = 19;  // flag_9ir2
constexpr std::size_t kFclsCountAt = 20;
constexpr std::size_t kFclsAt = 22;
constexpr std::size_t kFclsEntryBytes = 2;
using data_header::kTableEntryBytes;
// flag_9ir2: C marks a basic or OLTP block; R without C a columnar one.
constexpr std::uint8_t kSymbolTableCompressed = 0x01;
constexpr std::uint8_t kArchiveCompressed = 0x20;
constexpr std::uint8_t kCompressedTables = 2;

// Items.
constexpr std::uint8_t kLastReferenceByte = 0xC7;
constexpr std::uint8_t kShortLiteral = 0xC8;
constexpr std::uint8_t kLastShortLiteral = 0xF9;
constexpr std::uint8_t kLongLiteral = 0xFA;
constexpr std::uint8_t kNullItem = 0xFF;

// A stored row's two forms. Token rows: usage count (2), then an item count
// and the items (counted), or one item (single). Data rows: flag, lock, then
// an item count and the items (counted), or a column count, an item count
// and the items (column count first).
struct RowForm {
  std::size_t countAt;  // the item count's offset in the row; kNoCount: one item
  std::size_t itemsAt;
  // The column count's offset (kNoCount: none): the items must expand to
  // that many columns.
  std::size_t columnCountAt = 0;
};
constexpr std::size_t kNoCount = 0;
constexpr RowForm kCountedToken{2, 3};
constexpr RowForm kSingleToken{kNoCount, 2};
constexpr RowForm kCountedRow{2, 3};
constexpr RowForm kColumnCountFirstRow{3, 4, 2};

// A row or token expands to at most as many columns as a table has; tokens
// nest at most this deep; a block's tokens expand to at most this many columns.
constexpr std::size_t kMaxColumns = 1000;
constexpr std::size_t kMaxNesting = 255;
constexpr std::size_t kMaxPoolColumns = 1 << 18;

using Column = std::optional<Bytes>;  // nullopt: NULL

struct Item {
  enum class Kind { kLiteral, kNull, kReference } kind = Kind::kNull;
  Bytes bytes;
  std::size_t token = 0;
  std::size_t end = 0;  // just past the item
};

// The item at `at`, read through a big-endian view of the block (numbers
// inside rows are high byte first); nullopt when it is undefined or reaches
// past the block.
std::optional<Item> ReadItem(const ByteView& rows, std::size_t at) {
  const auto first = rows.u8(at);
  if (!first) return std::nullopt;
  Item item;
  if (*first <= kLastReferenceByte) {
    item.kind = Item::Kind::kReference;
    item.token = *first;
    item.end = at + 1;
    return item;
  }
  if (*first == kNullItem) {
    item.end = at + 1;
    return item;
  }
  std::size_t length = 0;
  std::size_t start = at + 1;
  if (*first <= kLastShortLiteral) {
    length = std::size_t{*first} - kShortLiteral;
  } else if (*first == kLongLiteral) {
    const auto longLength = rows.u16(at + 1);
    if (!longLength) return std::nullopt;
    length = *longLength;
    start = at + 3;
  } else {
    return std::nullopt;
  }
  const auto bytes = rows.bytes(start, length);
  if (!bytes) return std::nullopt;
  item.kind = Item::Kind::kLiteral;
  item.bytes = *bytes;
  item.end = start + length;
  return item;
}

// Where a stored row's items are, once its form is known.
struct ItemSpan {
  std::size_t at = 0;     // the first item
  std::size_t count = 0;  // how many
};

// The tokens a row may name: how many, and (for data rows, once the symbol
// table is read) how many columns each expands to.
struct TokenCounts {
  std::size_t tokens = 0;
  std::span<const std::size_t> columns;  // empty while the tokens themselves are read
};

// The items of the row at `row` read in `form`: where they are when every one
// is well formed, names a known token, ends at or before `bound` and, in a
// form with a column count, expands to that many columns; with the end of the
// last one.
std::optional<std::pair<ItemSpan, std::size_t>> ItemsIn(const ByteView& rows, std::size_t row,
                                                        RowForm form, const TokenCounts& known,
                                                        std::size_t bound) {
  ItemSpan span{row + form.itemsAt, 1};
  if (form.countAt != kNoCount) {
    const auto count = rows.u8(row + form.countAt);
    if (!count) return std::nullopt;
    span.count = *count;
  }
  std::size_t at = span.at;
  std::size_t columns = 0;
  for (std::size_t i = 0; i < span.count; ++i) {
    const auto item = ReadItem(rows, at);
    if (!item || item->end > bound) return std::nullopt;
    if (item->kind == Item::Kind::kReference) {
      if (item->token >= known.tokens) return std::nullopt;
      columns += item->token < known.columns.size() ? known.columns[item->token] : 1;
    } else {
      ++columns;
    }
    at = item->end;
  }
  if (at > bound) return std::nullopt;
  if (form.columnCountAt != kNoCount) {
    const auto expected = rows.u8(row + form.columnCountAt);
    if (!expected || *expected != columns) return std::nullopt;
  }
  return std::make_pair(span, at);
}

// Which of the two forms the row at `row` (its bytes end at or before
// `bound`, where the next stored row starts) is stored in: the one that fits,
// or of two that fit the one ending exactly at the bound. nullopt with why
// set when neither fits or nothing tells the two apart.
std::optional<ItemSpan> ChooseForm(const ByteView& rows, std::size_t row, RowForm one,
                                   RowForm other, const TokenCounts& known, std::size_t bound,
                                   std::string& why) {
  const auto first = ItemsIn(rows, row, one, known, bound);
  const auto second = ItemsIn(rows, row, other, known, bound);
  if (first && !second) return first->first;
  if (second && !first) return second->first;
  if (!first) {
    why = "fits neither form";
    return std::nullopt;
  }
  const bool firstExact = first->second == bound;
  const bool secondExact = second->second == bound;
  if (firstExact != secondExact) return firstExact ? first->first : second->first;
  why = "fits both forms";
  return std::nullopt;
}

// The tokens of table 0, each expanded into its columns: token t covers
// pool[first[t], first[t] + count[t]).
class SymbolTable {
 public:
  // Reads and expands every token; false (with a reason) when one cannot be.
  // tokenRows are the tokens' offsets, bounds where the next stored row
  // above each starts.
  bool read(const ByteView& rows, const std::vector<std::size_t>& tokenRows,
            const std::vector<std::size_t>& bounds, std::string& reason) {
    rows_ = rows;
    items_.clear();
    for (std::size_t t = 0; t < tokenRows.size(); ++t) {
      std::string why;
      const auto span = ChooseForm(rows, tokenRows[t], kCountedToken, kSingleToken,
                                   TokenCounts{tokenRows.size(), {}}, bounds[t], why);
      if (!span) {
        reason = "token " + std::to_string(t) + " at offset " + std::to_string(tokenRows[t]) +
                 " " + why;
        return false;
      }
      items_.push_back(*span);
    }
    first_.assign(items_.size(), 0);
    count_.assign(items_.size(), 0);
    state_.assign(items_.size(), State::kNew);
    pool_.clear();
    for (std::size_t t = 0; t < items_.size(); ++t) {
      if (!expand(t, 0, reason)) return false;
    }
    return true;
  }

  std::size_t tokens() const { return items_.size(); }

  // Appends token t's columns (t must be below tokens()).
  void appendColumns(std::size_t t, std::vector<Column>& out) const {
    out.insert(out.end(), pool_.begin() + static_cast<std::ptrdiff_t>(first_[t]),
               pool_.begin() + static_cast<std::ptrdiff_t>(first_[t] + count_[t]));
  }
  std::size_t columnsOf(std::size_t t) const { return count_[t]; }
  // Each token's column count, by token number.
  std::span<const std::size_t> columnCounts() const { return count_; }

 private:
  enum class State : std::uint8_t { kNew, kExpanding, kDone };

  bool expand(std::size_t t, std::size_t depth, std::string& reason) {
    if (state_[t] == State::kDone) return true;
    if (state_[t] == State::kExpanding) {
      reason = "tokens refer to each other in a cycle (token " + std::to_string(t) + ")";
      return false;
    }
    if (depth > kMaxNesting) {
      reason = "tokens nest deeper than " + std::to_string(kMaxNesting);
      return false;
    }
    state_[t] = State::kExpanding;
    const ItemSpan items = items_[t];
    // First every token this one refers to, so its own columns stay together.
    std::size_t at = items.at;
    std::size_t columns = 0;
    for (std::size_t i = 0; i < items.count; ++i) {
      const auto item = ReadItem(rows_, at);
      if (!item) {
        reason = "token " + std::to_string(t) + " has an unreadable item at offset " +
                 std::to_string(at);
        return false;
      }
      if (item->kind == Item::Kind::kReference) {
        if (item->token >= items_.size()) {
          reason = "token " + std::to_string(t) + " refers to token " +
                   std::to_string(item->token) + ", which does not exist";
          return false;
        }
        if (!expand(item->token, depth + 1, reason)) return false;
        columns += count_[item->token];
      } else {
        ++columns;
      }
      at = item->end;
    }
    if (columns > kMaxColumns || pool_.size() + columns > kMaxPoolColumns) {
      reason = "token " + std::to_string(t) + " expands to too many columns";
      return false;
    }
    first_[t] = pool_.size();
    count_[t] = columns;
    at = items.at;
    for (std::size_t i = 0; i < items.count; ++i) {
      const Item item = *ReadItem(rows_, at);
      if (item.kind == Item::Kind::kReference) {
        for (std::size_t c = 0; c < count_[item.token]; ++c) {
          pool_.push_back(pool_[first_[item.token] + c]);
        }
      } else if (item.kind == Item::Kind::kLiteral) {
        pool_.push_back(item.bytes);
      } else {
        pool_.push_back(std::nullopt);
      }
      at = item.end;
    }
    state_[t] = State::kDone;
    return true;
  }

  ByteView rows_;
  std::vector<ItemSpan> items_;  // each token's items, in the form its row is stored in
  std::vector<std::size_t> first_;
  std::vector<std::size_t> count_;
  std::vector<State> state_;
  std::vector<Column> pool_;
};

// Reused from block to block by each reading thread.
struct CompressedScratch {
  SymbolTable symbols;
  std::vector<Column> columns;
  RowAssembler row;
};

CompressedScratch& Scratch() {
  thread_local CompressedScratch scratch;
  return scratch;
}

// Expands the data row's items into columns; false when the row grows past
// kMaxColumns (its form was chosen with every reference checked).
bool ExpandRow(const ByteView& rows, const SymbolTable& symbols, ItemSpan items,
               std::vector<Column>& columns) {
  columns.clear();
  std::size_t at = items.at;
  for (std::size_t i = 0; i < items.count; ++i) {
    const auto item = ReadItem(rows, at);
    if (!item) return false;
    if (item->kind == Item::Kind::kReference) {
      if (item->token >= symbols.tokens() ||
          columns.size() + symbols.columnsOf(item->token) > kMaxColumns) {
        return false;
      }
      symbols.appendColumns(item->token, columns);
    } else if (item->kind == Item::Kind::kLiteral) {
      columns.emplace_back(item->bytes);
    } else {
      columns.emplace_back(std::nullopt);
    }
    if (columns.size() > kMaxColumns) return false;
    at = item->end;
  }
  return true;
}

void LogSkipped(const WalkContext& context, const BlockPlace& place, const std::string& reason) {
  if (!context.log) return;
  context.log->write("compressed block " + std::to_string(place.blockNo) + " of file " +
                     std::to_string(FileNumberOf(context, place)) + " skipped: " + reason);
}

void LogUnexpandable(const WalkContext& context, const BlockPlace& place, std::size_t row,
                     const std::string& why) {
  if (!context.log) return;
  context.log->write("compressed row " + std::to_string(row) + " of file " +
                     std::to_string(FileNumberOf(context, place)) + " block " + std::to_string(place.blockNo) +
                     " cannot be rebuilt: it " + why);
}

// Counts the block as one whose symbol table could not be read.
void SkipBlock(const WalkContext& context, const BlockPlace& place, const std::string& reason) {
  if (context.report) ++context.report->unreadableSymbolTables;
  LogSkipped(context, place, reason);
}

// The rows' columns in the table's order, handed to the sink, as the plain
// walker does; false when the row was left out.
bool DeliverRow(const WalkContext& context, CompressedScratch& scratch, std::int32_t objectNo) {
  RowAssembler& row = scratch.row;
  row.begin(context);
  for (const Trdsyscolumns& column : context.columns) {
    const std::int64_t stored = std::int64_t{column.segColNo} - 1;
    if (IsWalkedAsNull(column.typeNo, context.dumpRecords) || stored < 0 ||
        stored >= static_cast<std::int64_t>(scratch.columns.size()) ||
        !scratch.columns[static_cast<std::size_t>(stored)]) {
      row.addNull();
    } else {
      row.addValue(column, *scratch.columns[static_cast<std::size_t>(stored)], context.decode);
    }
  }
  ReadReport* report = context.report;
  if (row.undecodableValues() > 0 && (context.salvaging || context.deletedRows)) {
    if (report) ++(context.deletedRows ? report->overwrittenDeleted : report->brokenPieces);
    return false;
  }
  if (report) {
    report->undecodableValues += row.undecodableValues();
    report->lobsOutOfRow += row.lobsOutOfRow();
    report->lobsCut += row.lobsCut();
    report->lobsNotWritten += row.lobsNotWritten();
  }
  row.deliver(context, objectNo, true);
  if (report) {
    ++report->rowsDelivered;
    if (context.salvaging) ++report->rowsSalvaged;
  }
  return true;
}

void CountUntaken(const WalkContext& context, std::uint8_t flag) {
  if (!context.report) return;
  if (flag & piece_flag::kDeleted) {
    ++context.report->deletedPieces;
  } else {
    ++context.report->chainedPieces;
  }
}

}  // namespace

bool IsCompressedBlock(const ByteView& block, std::size_t dataHeader) {
  const auto flag = block.u8(dataHeader);
  return block.u8(0) == block::kTypeData && flag && (*flag & kCompressedFlag);
}

void WalkCompressedBlock(const WalkContext& context, const ByteView& block, const BlockPlace& place,
                         std::size_t dataHeader, std::int32_t objectNo, std::int32_t tableIndex) {
  // A compressed block holds one table's rows; clusters are never compressed.
  if (tableIndex != 0) return;
  const auto compression = block.u8(dataHeader + kCompressionFlagsAt);
  const auto fcls = block.u8(dataHeader + kFclsCountAt);
  const auto tableCount = block.u8(dataHeader + kTableCountAt);
  if (!compression || !fcls || !tableCount) {
    SkipBlock(context, place, "the data header reaches past the block");
    return;
  }
  if ((*compression & kArchiveCompressed) && !(*compression & kSymbolTableCompressed)) {
    if (context.report) ++context.report->archiveCompressed;
    LogSkipped(context, place, "archive (columnar) compression is not read");
    return;
  }
  if (*tableCount != kCompressedTables) {
    SkipBlock(context, place, "it holds " + std::to_string(*tableCount) + " tables, not 2");
    return;
  }
  const std::size_t tableDirectory = dataHeader + kFclsAt + kFclsEntryBytes * std::size_t{*fcls};
  const std::size_t rowDirectory = tableDirectory + kTableEntryBytes * kCompressedTables;
  const auto tokenSlot = block.u16(tableDirectory);
  const auto tokenCount = block.u16(tableDirectory + 2);
  const auto rowSlot = block.u16(tableDirectory + kTableEntryBytes);
  const auto rowCount = block.u16(tableDirectory + kTableEntryBytes + 2);
  if (!tokenSlot || !tokenCount || !rowSlot || !rowCount) {
    SkipBlock(context, place, "the table directory reaches past the block");
    return;
  }
  // Rows lie past the slots both tables use.
  const std::size_t slotsUsed = std::max(std::size_t{*tokenSlot} + *tokenCount,
                                         std::size_t{*rowSlot} + *rowCount);
  const std::size_t directoryEnd = rowDirectory + 2 * slotsUsed;
  const auto rowAt = [&](std::size_t slot) -> std::optional<std::size_t> {
    const auto offset = block.u16(rowDirectory + 2 * slot);
    if (!offset || *offset == 0) return std::nullopt;
    const std::size_t at = dataHeader + *offset;
    if (at < directoryEnd || at >= block.size()) return std::nullopt;
    return at;
  };
  // Every stored row's start, in block order: a row ends at or before the
  // next one above it, the topmost at the block's tail.
  std::vector<std::size_t> starts;
  for (std::size_t slot = 0; slot < slotsUsed; ++slot) {
    if (const auto at = rowAt(slot)) starts.push_back(*at);
  }
  std::sort(starts.begin(), starts.end());
  const std::size_t tail = block.size() >= block::kBlockTailBytes
                               ? block.size() - block::kBlockTailBytes
                               : block.size();
  const auto boundOf = [&](std::size_t at) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), at);
    return next == starts.end() ? std::max(tail, at) : *next;
  };

  std::vector<std::size_t> tokenRows;
  std::vector<std::size_t> bounds;
  tokenRows.reserve(*tokenCount);
  for (std::size_t i = 0; i < *tokenCount; ++i) {
    const auto at = rowAt(std::size_t{*tokenSlot} + i);
    if (!at) {
      SkipBlock(context, place, "token " + std::to_string(i) + " has no place in the block");
      return;
    }
    tokenRows.push_back(*at);
    bounds.push_back(boundOf(*at));
  }
  CompressedScratch& scratch = Scratch();
  const ByteView rows(block.span(), ByteOrder::kBig);
  std::string reason;
  if (!scratch.symbols.read(rows, tokenRows, bounds, reason)) {
    SkipBlock(context, place, reason);
    return;
  }

  bool delivered = false;
  for (std::size_t r = 0; r < *rowCount; ++r) {
    const std::size_t slot = std::size_t{*rowSlot} + r;
    const auto offset = block.u16(rowDirectory + 2 * slot);
    if (!offset) break;
    const auto row = rowAt(slot);
    if (!row) continue;
    const std::uint8_t flag = *block.u8(*row);
    const bool whole = (flag & piece_flag::kHead) && (flag & piece_flag::kFirst) &&
                       (flag & piece_flag::kLast);
    const bool deleted = (flag & piece_flag::kDeleted) != 0;
    if (context.deletedRows) {
      if (!whole || !deleted) continue;
    } else if ((flag & piece_flag::kHead) && !whole && !deleted) {
      // A row chained or migrated out of a compressed block: where such a
      // piece keeps its next address is not known, so the row is lost, not
      // a piece to pass over.
      if (context.report) ++context.report->unexpandableRows;
      LogUnexpandable(context, place, r, "is the head of a chained or migrated row, not followed");
      continue;
    } else if (!whole || deleted) {
      CountUntaken(context, flag);
      continue;
    }
    std::string why;
    const auto items =
        ChooseForm(rows, *row, kCountedRow, kColumnCountFirstRow,
                   TokenCounts{scratch.symbols.tokens(), scratch.symbols.columnCounts()},
                   boundOf(*row), why);
    if (!items || !ExpandRow(rows, scratch.symbols, *items, scratch.columns)) {
      // The row is there but cannot be rebuilt (it names a token the block
      // does not have, or nothing tells its form): a lost row, not a piece
      // to pass over.
      if (context.report) {
        ++(context.deletedRows ? context.report->overwrittenDeleted
                               : context.report->unexpandableRows);
      }
      LogUnexpandable(context, place, r, items ? "expands to too many columns" : why);
      continue;
    }
    if (DeliverRow(context, scratch, objectNo)) delivered = true;
  }
  scratch.row.dropUndelivered();
  if (delivered && context.report) ++context.report->blocksWithRows;
}

}  // namespace kestrel

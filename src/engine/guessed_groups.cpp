#include "engine/guessed_groups.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "datafile/block_format.h"
#include "datafile/byte_reader.h"
#include "datafile/rdba.h"
#include "rows/row_piece.h"
#include "rows/row_values.h"

namespace kestrel {
namespace {

using data_header::kCompressedFlag;
using data_header::kFlagsAt;
using data_header::kKeyRowHeaderBytes;
using data_header::kTableCountAt;
using data_header::kTableDirectoryAt;
using data_header::kTableEntryBytes;

// A cluster key row's column count and a member row's key slot.
constexpr std::size_t kKeyColumnCountAt = 2;
constexpr std::size_t kKeySlotAt = 3;

// A table has at most 1000 columns; more positions are not tallied.
constexpr std::size_t kMostColumns = 1000;

struct BlockAt {
  std::size_t fileIndex;
  std::int64_t blockNo;
};

struct GroupWork {
  GuessedGroup group;
  std::vector<ColumnTally> tallies;
  std::int64_t sampled = 0;
  // Index-organized: the data objects the leaf rows' overflow addresses
  // lead to, with the rows leading there, and the most columns a leaf row
  // keeps before its overflow piece.
  std::map<std::int32_t, std::int64_t> overflowVotes;
  std::size_t leafColumns = 0;
  // Table blocks: the columns of the last pieces of rows whose heads lie
  // elsewhere (an overflow segment's pieces, a chained row's tail).
  std::vector<ColumnTally> tailTallies;
  std::int64_t tailsSampled = 0;
};

// Reads count columns from at, each behind its length prefix, into tallies
// from position first; returns the offset past them, or nullopt when one
// runs out of the block.
std::optional<std::size_t> TallyColumns(const ByteView& block, std::size_t at, std::size_t count,
                                        std::size_t first, std::vector<ColumnTally>& tallies) {
  for (std::size_t c = 0; c < count; ++c) {
    const StoredValue value = ReadStoredValue(block, at);
    if (value.kind == StoredValueKind::kPastBlock) return std::nullopt;
    const std::size_t position = first + c;
    if (position >= tallies.size() && position < kMostColumns) {
      tallies.resize(position + 1, ColumnTally(block.order()));
    }
    if (value.kind == StoredValueKind::kNull) {
      if (position < tallies.size()) tallies[position].addNull();
      at += 1;
      continue;
    }
    if (position < tallies.size()) tallies[position].add(value.bytes);
    at += (block.u8(at) == kLongPrefix ? 3 : 1) + value.bytes.size();
  }
  return at;
}

// A whole row's values: a cluster member's key columns (from its key row)
// come first, as the table's columns list them.
void SampleRow(const ByteView& block, std::size_t dataHeader, std::size_t rowDirectory,
               std::size_t row, GroupWork& work) {
  const auto header = ReadPieceHeader(block, row);
  if (!header) return;
  std::size_t keyColumns = 0;
  if (header->flag & piece_flag::kClusterMember) {
    const auto keySlot = block.u8(row + kKeySlotAt);
    const auto keyOffset = keySlot ? block.u16(rowDirectory + 2 * std::size_t{*keySlot})
                                   : std::nullopt;
    if (!keyOffset) return;
    const std::size_t keyRow = dataHeader + *keyOffset;
    const auto kcc = block.u8(keyRow + kKeyColumnCountAt);
    if (!kcc) return;
    if (!TallyColumns(block, keyRow + kKeyRowHeaderBytes, *kcc, 0, work.tallies)) return;
    keyColumns = *kcc;
  }
  if (!TallyColumns(block, header->columnsAt, header->columnCount, keyColumns, work.tallies)) {
    return;
  }
  ++work.sampled;
}

// Counts and samples the rows of one block into the groups of its data
// object (one per table of a cluster block's table directory).
void WalkBlock(const ByteView& block, bool assm, std::int32_t dataObjectNo,
               std::map<std::pair<std::int32_t, std::int32_t>, GroupWork>& groups,
               const GuessSettings& settings) {
  const auto dataHeader = DataHeaderStart(block, assm);
  if (!dataHeader) return;
  const auto flags = block.u8(*dataHeader + kFlagsAt);
  const auto tables = block.u8(*dataHeader + kTableCountAt);
  if (!flags || !tables || *tables == 0) return;
  if (*flags & kCompressedFlag) {
    // Rows through a symbol table: the group is known, its rows are not
    // counted or sampled here.
    groups[{dataObjectNo, 0}].group.blocks += 1;
    return;
  }
  const std::size_t rowDirectory = *dataHeader + kTableDirectoryAt + kTableEntryBytes * *tables;
  // Table 0 of a cluster block holds the key rows, not a table's.
  const std::size_t firstTable = *tables > 1 ? 1 : 0;
  for (std::size_t t = firstTable; t < *tables; ++t) {
    const std::size_t entry = *dataHeader + kTableDirectoryAt + kTableEntryBytes * t;
    const auto firstSlot = block.u16(entry);
    const auto slots = block.u16(entry + 2);
    if (!firstSlot || !slots) continue;
    GroupWork& work = groups[{dataObjectNo, static_cast<std::int32_t>(t)}];
    work.group.blocks += 1;
    for (std::size_t s = *firstSlot; s < std::size_t{*firstSlot} + *slots; ++s) {
      const auto offset = block.u16(rowDirectory + 2 * s);
      if (!offset) break;
      const std::size_t row = *dataHeader + *offset;
      const auto flag = block.u8(row);
      if (!flag || row < rowDirectory) continue;
      if ((*flag & piece_flag::kDeleted) || (*flag & piece_flag::kClusterKey)) continue;
      if (!(*flag & piece_flag::kHead)) {
        // The last piece of a row begun elsewhere, no column split into it:
        // the overflow part of an index-organized row looks so (docs/format/iot.md).
        constexpr std::uint8_t kNotTail = piece_flag::kContinuesPrevious | piece_flag::kClusterMember;
        if ((*flag & piece_flag::kLast) && !(*flag & kNotTail) &&
            work.tailsSampled < settings.sampleRows) {
          const auto header = ReadPieceHeader(block, row);
          if (header &&
              TallyColumns(block, header->columnsAt, header->columnCount, 0, work.tailTallies)) {
            ++work.tailsSampled;
          }
        }
        continue;
      }
      ++work.group.rows;
      const bool whole = (*flag & piece_flag::kFirst) && (*flag & piece_flag::kLast);
      if (whole && work.sampled < settings.sampleRows) {
        SampleRow(block, *dataHeader, rowDirectory, row, work);
      }
    }
  }
}

// The offset past count columns from at, each behind its length prefix;
// nullopt when one runs out of the block.
std::optional<std::size_t> SkipColumns(const ByteView& block, std::size_t at, std::size_t count) {
  for (std::size_t c = 0; c < count; ++c) {
    const StoredValue value = ReadStoredValue(block, at);
    switch (value.kind) {
      case StoredValueKind::kPastBlock:
        return std::nullopt;
      case StoredValueKind::kNull:
        at += 1;
        break;
      case StoredValueKind::kValue:
        at = static_cast<std::size_t>(value.bytes.data() - block.span().data()) +
             value.bytes.size();
        break;
    }
  }
  return at;
}

struct LeafRow {
  std::size_t start = 0;
  std::size_t end = 0;    // just past its last column
  PieceHeader piece;      // the row piece after the key columns
};

// The index-organized row at row (docs/format/rows.md): the leaf row marker,
// a lock byte, keyCount key columns, then a row piece with H and F (and L,
// or an nrid to its overflow piece) and its columns, all inside the block;
// nullopt when the bytes there are no such row.
std::optional<LeafRow> ReadIotLeafRow(const ByteView& block, std::size_t row,
                                      std::size_t keyCount) {
  const auto keysEnd = SkipColumns(block, row + 2, keyCount);
  if (!keysEnd) return std::nullopt;
  const auto piece = ReadPieceHeader(block, *keysEnd);
  constexpr std::uint8_t kHeadFirst = piece_flag::kHead | piece_flag::kFirst;
  constexpr std::uint8_t kCluster = piece_flag::kClusterKey | piece_flag::kClusterMember;
  if (!piece || (piece->flag & kHeadFirst) != kHeadFirst || (piece->flag & kCluster) != 0) {
    return std::nullopt;
  }
  const auto end = SkipColumns(block, piece->columnsAt, piece->columnCount);
  if (!end) return std::nullopt;
  return LeafRow{row, *end, *piece};
}

// The data object of the table block the address rdba names, as the block
// map has it (a bigfile tablespace's addresses are block numbers of the file
// at fileIndex); nullopt when it names no table block of an open file.
std::optional<std::int32_t> TableDataObjectAt(const DatafileSet& files, std::size_t fileIndex,
                                              std::uint32_t rdba) {
  const bool bigfile = files.dataFiles[fileIndex].bigfile;
  const auto target = bigfile ? std::optional<std::size_t>(fileIndex)
                              : FindFileByNumber(files, RdbaFileOf(rdba));
  if (!target) return std::nullopt;
  const Trddatafile& file = files.dataFiles[*target];
  const std::int64_t blockNo = bigfile ? std::int64_t{rdba} : RdbaBlockOf(rdba);
  const auto mapped =
      std::min<std::int64_t>(file.blockCount, static_cast<std::int64_t>(file.blockMap.size()));
  if (blockNo >= mapped) return std::nullopt;
  const Trdblockinfo& entry = file.blockMap[static_cast<std::size_t>(blockNo)];
  if (entry.blockType != block::kTypeData || entry.dataKind != block::kDataKindTable) {
    return std::nullopt;
  }
  const auto dataObject = ByteView(entry.dataObj, files.order()).u32(0);
  if (!dataObject) return std::nullopt;
  return static_cast<std::int32_t>(*dataObject);
}

enum class LeafVerdict {
  kNoRows,  // no slot holds a leaf row marker: a LOB index, a branch, an empty leaf
  kIot,     // every marked row reads as an index-organized row, none overlapping
  kOther,   // a marked row does not: some other index's leaf, or damage
};

// Judges one index block (data kind 2) as a leaf of an index-organized
// table; when it is one, counts its live rows and samples its whole ones
// into work (key columns first, as the table lists them).
LeafVerdict WalkLeafBlock(const DatafileSet& files, std::size_t fileIndex, const ByteView& block,
                          GroupWork& work, const GuessSettings& settings) {
  const bool assm = files.dataFiles[fileIndex].assm != 0;
  const auto dataHeader = DataHeaderStart(block, assm);
  if (!dataHeader) return LeafVerdict::kNoRows;
  const auto keyCount = block.u8(*dataHeader + index_leaf::kKeyCountAt);
  const auto slots = block.u16(*dataHeader + index_leaf::kSlotCountAt);
  if (!keyCount || !slots) return LeafVerdict::kNoRows;
  const std::size_t directory = *dataHeader + index_leaf::kDirectoryAt;
  std::vector<LeafRow> rows;
  for (std::size_t r = 0; r < *slots; ++r) {
    const auto offset = block.u16(directory + 2 * r);
    if (!offset) break;
    const std::size_t row = *dataHeader + *offset;
    // A row lies past the directory and inside the block.
    if (row <= directory + 2 * std::size_t{*slots} + 1 || row >= block.size()) continue;
    if (block.u8(row) != index_leaf::kRowMarker) continue;
    const auto leaf = *keyCount > 0 ? ReadIotLeafRow(block, row, *keyCount) : std::nullopt;
    if (!leaf) return LeafVerdict::kOther;
    rows.push_back(*leaf);
  }
  if (rows.empty()) return LeafVerdict::kNoRows;
  // Rows never share bytes and end before the block's tail: a row read past
  // its own end has taken the next entry for its row piece.
  std::sort(rows.begin(), rows.end(),
            [](const LeafRow& a, const LeafRow& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t limit =
        i + 1 < rows.size() ? rows[i + 1].start : block.size() - block::kBlockTailBytes;
    if (rows[i].end > limit) return LeafVerdict::kOther;
  }
  for (const LeafRow& row : rows) {
    if (row.piece.flag & piece_flag::kDeleted) continue;
    ++work.group.rows;
    const bool whole = (row.piece.flag & piece_flag::kLast) != 0;
    if (!whole && row.piece.next) {
      // The rest of the row lies in the overflow segment: the data object of
      // the block its address names.
      if (const auto overflow = TableDataObjectAt(files, fileIndex, row.piece.next->rdba)) {
        ++work.overflowVotes[*overflow];
      }
      work.leafColumns = std::max(work.leafColumns, *keyCount + std::size_t{row.piece.columnCount});
    }
    if (work.sampled >= settings.sampleRows) continue;
    if (!TallyColumns(block, row.start + 2, *keyCount, 0, work.tallies)) continue;
    if (!TallyColumns(block, row.piece.columnsAt, row.piece.columnCount, *keyCount,
                      work.tallies)) {
      continue;
    }
    ++work.sampled;
  }
  return LeafVerdict::kIot;
}

GuessedColumn ColumnOf(const ColumnTally& tally, const GuessSettings& settings) {
  constexpr std::int32_t kDatabaseForm = 1;
  constexpr std::int32_t kNationalForm = 2;
  const ColumnTally::Guess guess = tally.decide();
  GuessedColumn column;
  column.typeNo = guess.typeNo;
  column.length = guess.length;
  column.scale = guess.scale;
  column.precision = guess.precision;
  column.confidence = guess.confidence;
  column.values = tally.values();
  if (guess.typeNo == oracle_type::kVarchar2 && guess.text == TextKind::kUtf16) {
    column.charsetId = settings.nationalCharsetId;
    column.charsetForm = kNationalForm;
  } else if (guess.typeNo == oracle_type::kVarchar2) {
    column.charsetId = settings.textCharsetId != 0 ? settings.textCharsetId
                       : guess.text == TextKind::kUtf8 ? settings.utf8CharsetId
                                                       : settings.singleByteCharsetId;
    column.charsetForm = kDatabaseForm;
  } else if (guess.typeNo == oracle_type::kClob) {
    // Without the database's set, a single-byte one: each locator's own byte
    // length then says whether its data is UCS-2 (docs/format/lobs.md).
    column.charsetId =
        settings.textCharsetId != 0 ? settings.textCharsetId : settings.singleByteCharsetId;
    column.charsetForm = kDatabaseForm;
  }
  return column;
}

}  // namespace

std::vector<GuessedGroup> FindGuessedGroups(const DatafileSet& files,
                                            const GuessSettings& settings) {
  const ByteOrder order = files.order();
  // Table blocks and index blocks by data object number, in file order.
  std::map<std::int32_t, std::vector<BlockAt>> blocksOf;
  std::map<std::int32_t, std::vector<BlockAt>> indexBlocksOf;
  for (std::size_t f = settings.firstFile; f < files.dataFiles.size(); ++f) {
    const Trddatafile& file = files.dataFiles[f];
    const auto mapped =
        std::min<std::int64_t>(file.blockCount, static_cast<std::int64_t>(file.blockMap.size()));
    for (std::int64_t h = 0; h < mapped; ++h) {
      const Trdblockinfo& entry = file.blockMap[static_cast<std::size_t>(h)];
      if (entry.blockType != block::kTypeData) continue;
      if (entry.dataKind != block::kDataKindTable && entry.dataKind != block::kDataKindIndex) {
        continue;
      }
      const auto dataObject = ByteView(entry.dataObj, order).u32(0);
      if (!dataObject) continue;
      const auto number = static_cast<std::int32_t>(*dataObject);
      if (settings.named.count(number) != 0) continue;
      (entry.dataKind == block::kDataKindTable ? blocksOf : indexBlocksOf)[number].push_back(
          {f, h});
    }
  }

  std::map<std::pair<std::int32_t, std::int32_t>, GroupWork> groups;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(files.blockSize, 0)));
  for (const auto& [dataObjectNo, blocks] : blocksOf) {
    for (const BlockAt& at : blocks) {
      if (buffer.empty() || ReadBlock(files, at.fileIndex, at.blockNo, buffer) != buffer.size()) {
        continue;
      }
      WalkBlock(ByteView(buffer, order), files.dataFiles[at.fileIndex].assm != 0, dataObjectNo,
                groups, settings);
    }
  }

  // An index segment is an index-organized table when more of its blocks
  // read as its leaves than as anything else (a damaged leaf does not hide
  // the table); a plain index or a LOB index is no group.
  for (const auto& [dataObjectNo, blocks] : indexBlocksOf) {
    if (blocksOf.count(dataObjectNo) != 0) continue;  // one segment is never both
    GroupWork work;
    work.group.indexOrganized = true;
    std::int64_t leaves = 0;
    std::int64_t others = 0;
    for (const BlockAt& at : blocks) {
      if (buffer.empty() || ReadBlock(files, at.fileIndex, at.blockNo, buffer) != buffer.size()) {
        continue;
      }
      work.group.blocks += 1;
      switch (WalkLeafBlock(files, at.fileIndex, ByteView(buffer, order), work, settings)) {
        case LeafVerdict::kIot:
          ++leaves;
          break;
        case LeafVerdict::kOther:
          ++others;
          break;
        case LeafVerdict::kNoRows:
          break;
      }
    }
    if (leaves <= others) continue;
    if (!work.overflowVotes.empty()) {
      // The overflow segment is the one most leaf rows lead to; its blocks
      // are read through the leaf rows, so they are no table of their own,
      // and its pieces' columns follow the leaf's.
      const auto most = std::max_element(
          work.overflowVotes.begin(), work.overflowVotes.end(),
          [](const auto& a, const auto& b) { return a.second < b.second; });
      work.group.overflowDataObjectNo = most->first;
      const auto overflow = groups.find({most->first, 0});
      if (overflow != groups.end()) {
        const std::vector<ColumnTally>& tails = overflow->second.tailTallies;
        const std::size_t width = std::min(work.leafColumns + tails.size(), kMostColumns);
        if (work.tallies.size() < width) work.tallies.resize(width, ColumnTally(order));
        for (std::size_t i = 0; work.leafColumns + i < width; ++i) {
          ColumnTally& tally = work.tallies[work.leafColumns + i];
          // Rows kept whole in the leaf may have filled this position already.
          if (tally.values() == 0 && tally.nulls() == 0) tally = tails[i];
        }
        groups.erase(overflow);
      }
    }
    groups[{dataObjectNo, 0}] = std::move(work);
  }

  std::vector<GuessedGroup> found;
  for (auto& [key, work] : groups) {
    work.group.dataObjectNo = key.first;
    work.group.tableIndex = key.second;
    for (const ColumnTally& tally : work.tallies) {
      work.group.columns.push_back(ColumnOf(tally, settings));
    }
    found.push_back(std::move(work.group));
  }
  return found;
}

}  // namespace kestrel

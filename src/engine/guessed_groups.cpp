#include "engine/guessed_groups.h"

#include <algorithm>
#include <map>
#include <utility>

#include "datafile/block_format.h"
#include "datafile/byte_reader.h"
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
      if ((*flag & piece_flag::kDeleted) || (*flag & piece_flag::kClusterKey) ||
          !(*flag & piece_flag::kHead)) {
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
  // Blocks by data object number, in file order.
  std::map<std::int32_t, std::vector<BlockAt>> blocksOf;
  for (std::size_t f = settings.firstFile; f < files.dataFiles.size(); ++f) {
    const Trddatafile& file = files.dataFiles[f];
    const auto mapped =
        std::min<std::int64_t>(file.blockCount, static_cast<std::int64_t>(file.blockMap.size()));
    for (std::int64_t h = 0; h < mapped; ++h) {
      const Trdblockinfo& entry = file.blockMap[static_cast<std::size_t>(h)];
      if (entry.blockType != block::kTypeData || entry.dataKind != block::kDataKindTable) continue;
      const auto dataObject = ByteView(entry.dataObj, order).u32(0);
      if (!dataObject) continue;
      const auto number = static_cast<std::int32_t>(*dataObject);
      if (settings.named.count(number) != 0) continue;
      blocksOf[number].push_back({f, h});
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

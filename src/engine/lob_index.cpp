// Leaf layout: the index leaf header of docs/format/blocks.md (key count at
// K+3, slot count at K+8, slot directory at K+36); each entry flag, lock,
// the 32-byte data area, then the two key columns with their length bytes
// (LOB id, 4-byte big-endian page number) [DUMP S8, S9].
#include "engine/lob_index.h"

#include <algorithm>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/block_list.h"
#include "datafile/block_map_scan.h"
#include "datafile/segment_header.h"
#include "rows/row_piece.h"

namespace kestrel {
namespace {

// The low bit of an entry's flag byte marks it deleted; such entries are skipped.
constexpr std::uint8_t kEntryDeleted = 0x01;
// Key column lengths every kept entry must carry: a 10-byte LOB id and a 4-byte page number;
// entries with other lengths are skipped.
constexpr std::size_t kLobIdBytes = 10;
constexpr std::size_t kPageBytes = 4;

// A full scan counts as done when any datafile has a non-empty block map.
bool FullScanDone(const DatafileSet& files) {
  return std::any_of(files.dataFiles.begin(), files.dataFiles.end(),
                     [](const Trddatafile& file) { return !file.blockMap.empty(); });
}

// Global block numbers of the LOB index: from the full scan's block maps when present, else from
// the extents in its segment header. An unreadable header is logged and gives no blocks.
std::vector<std::int64_t> IndexBlocks(const DatafileSet& files, const TableLob& lob,
                                      const EventLog& log, const std::string& tableName) {
  std::vector<std::int64_t> blocks;
  if (FullScanDone(files)) {
    // The data object number as four little-endian bytes, reversed for byte-swapped files, to
    // compare with block map entries; 0x00012345 gives 45 23 01 00.
    const auto value = static_cast<std::uint32_t>(lob.indexDataObjectNo);
    std::array<std::uint8_t, 4> key{
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    if (files.byteSwap) std::reverse(key.begin(), key.end());
    std::int64_t base = 0;
    for (const Trddatafile& file : files.dataFiles) {
      // Only entries for blocks the file has are checked, whether the map is longer or shorter
      // than blockCount.
      const auto mapped =
          std::min<std::int64_t>(file.blockCount, static_cast<std::int64_t>(file.blockMap.size()));
      for (std::int64_t h = 0; h < mapped; ++h) {
        if (BlockMapEntryMatches(file.blockMap[static_cast<std::size_t>(h)], key,
                                 block::kDataKindIndex, false)) {
          // Global number: the blocks of earlier files come first, so block 5 of the second file,
          // after a first file of 1000 blocks, is 1005.
          blocks.push_back(base + h);
        }
      }
      base += file.blockCount;
    }
    return blocks;
  }
  std::vector<Extent> extents;
  // A header block of 0 or less means no header is known; any nonzero ReadSegmentExtents result
  // counts as failure.
  if (lob.indexHeaderBlock <= 0 ||
      ReadSegmentExtents(files, lob.indexHeaderFile, lob.indexHeaderBlock, extents) != 0) {
    log.write(tableName + ": the LOB index segment header at file " +
              std::to_string(lob.indexHeaderFile) + " block " +
              std::to_string(lob.indexHeaderBlock) + " cannot be read");
    return blocks;
  }
  return BlockListFromExtents(files, extents).blocks;
}

}  // namespace

// Adds the live entries of one leaf to out, keyed by LOB id, each id's list kept sorted by page.
// Blocks of another type, data kind or data object are ignored, and every read is checked before
// use.
void TakeLobIndexLeaf(Bytes image, ByteOrder order, bool assm, std::uint32_t dataObject,
                      LobIndexEntries& out) {
  const ByteView block(image, order);
  if (block.u8(block::kTypeOffset) != block::kTypeData ||
      block.u8(block::kDataKindOffset) != block::kDataKindIndex ||
      block.u32(block::kDataObjectOffset) != dataObject) {
    return;
  }
  // The header's offset depends on whether the file uses ASSM; when it cannot be found the block
  // is ignored.
  const auto header = DataHeaderStart(block, assm);
  if (!header) return;
  const auto slots = block.u16(*header + index_leaf::kSlotCountAt);
  if (!slots) return;
  for (std::size_t r = 0; r < *slots; ++r) {
    const auto offset = block.u16(*header + index_leaf::kDirectoryAt + 2 * r);
    // An unreadable slot entry ends the block, dropping every slot after it.
    if (!offset) return;
    const std::size_t row = *header + *offset;
    const auto flag = block.u8(row);
    if (!flag || (*flag & kEntryDeleted)) continue;
    // The flag and lock bytes come before the 32-byte data area.
    const std::size_t dataAt = row + 2;
    const std::size_t idAt = dataAt + kLobIndexDataBytes;
    const std::size_t pageAt = idAt + 1 + kLobIdBytes;
    const auto data = block.bytes(dataAt, kLobIndexDataBytes);
    const auto idLength = block.u8(idAt);
    const auto id = block.bytes(idAt + 1, kLobIdBytes);
    const auto pageLength = block.u8(pageAt);
    // Key values are row contents: the page number is big-endian everywhere.
    const auto page = ByteView(image, ByteOrder::kBig).u32(pageAt + 1);
    // A missing piece or an unexpected length drops only this entry.
    if (!data || idLength != kLobIdBytes || !id || pageLength != kPageBytes || !page) continue;
    LobIndexEntry entry;
    entry.page = *page;
    std::copy(data->begin(), data->end(), entry.data.begin());
    auto& entries = out[std::string(id->begin(), id->end())];
    const auto at =
        std::lower_bound(entries.begin(), entries.end(), entry.page,
                         [](const LobIndexEntry& e, std::uint32_t page) { return e.page < page; });
    if (at != entries.end() && at->page == entry.page) continue;  // first copy wins
    entries.insert(at, entry);
  }
}

LobIndexEntries LoadLobIndex(const DatafileSet& files, const TableLob& lob, const EventLog& log,
                             const std::string& tableName) {
  LobIndexEntries entries;
  // No index data object or no block size gives an empty map without any read.
  if (lob.indexDataObjectNo <= 0 || files.blockSize <= 0) return entries;
  // One block buffer reused for every read.
  std::vector<std::uint8_t> image(static_cast<std::size_t>(files.blockSize));
  std::int64_t skipped = 0;
  for (std::int64_t global : IndexBlocks(files, lob, log, tableName)) {
    const auto place = LocateBlock(files, global);
    // A block that cannot be located, reads short or fails its checksum is counted and skipped.
    if (!place || ReadBlock(files, place->fileIndex, place->blockNo, image) != image.size() ||
        !BlockChecksumOk(image)) {
      ++skipped;
      continue;
    }
    TakeLobIndexLeaf(image, files.order(), files.dataFiles[place->fileIndex].assm != 0,
                     static_cast<std::uint32_t>(lob.indexDataObjectNo), entries);
  }
  // One summary line per LOB index, not one per block.
  if (skipped > 0) {
    log.write(tableName + ": " + std::to_string(skipped) +
              " blocks of the LOB index of data object " + std::to_string(lob.indexDataObjectNo) +
              " cannot be read; their entries are missing");
  }
  return entries;
}

}  // namespace kestrel

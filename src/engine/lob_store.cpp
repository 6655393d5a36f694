/*
 * Fetches the bytes of one table's out-of-row LOB values by reading their LOB segments' blocks
 * directly. The constructor loads each BasicFile column's LOB index once. fetch first picks the
 * segment the value lives in (columnFor). It then follows either the BasicFile chunk list (from
 * the locator, or from the index entries page by page) or the SecureFile extent list, reading runs
 * of consecutive blocks through readBlocks into a thread_local buffer. Each block must pass
 * takeBasicFileBlock or takeSecureFileBlock before its bytes are appended; the first failure is
 * logged through cut and ends the value as kCut. The remaining byte count sizes each run and
 * decides when the value is whole.
 */
#include "engine/lob_store.h"

#include <algorithm>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/rdba.h"
#include "rows/lob_locator.h"
#include "rows/unicode_text.h"

namespace kestrel {
namespace {

// The inode at the start of a LOB index entry of page 0: size, flags,
// "future", blocks (4), bytes in the last block (2), version (6); the chunk
// addresses after it. Big-endian: index entries are row contents [DUMP S9].
constexpr std::size_t kInodeBlocksAt = 4;
// Read as a u16 at byte 8, the bytes of the last block sit right after the u32 block count at byte
// 4.
constexpr std::size_t kInodeBytesAt = 8;
// Chunk addresses start after the inode, so page 0's 32-byte entry holds (32 - 16) / 4 = 4
// addresses and each later page's entry holds 32 / 4 = 8.
constexpr std::size_t kInodeBytes = 16;

// Subtracts the data offset and the block tail from the block size. A negative blockSize counts as
// 0, and a result that would go below zero is 0, so callers can test for 0 instead of getting an
// unsigned wrap.
std::size_t CapacityAfter(std::int32_t blockSize, std::size_t dataOffset) {
  const auto size = static_cast<std::size_t>(std::max(blockSize, 0));
  return size > dataOffset + block::kBlockTailBytes ? size - dataOffset - block::kBlockTailBytes
                                                    : 0;
}

std::string RdbaText(std::uint32_t rdba) {
  return "file " + std::to_string(RdbaFileOf(rdba)) + " block " + std::to_string(RdbaBlockOf(rdba));
}

}  // namespace

std::size_t BasicFileBlockCapacity(std::int32_t blockSize) {
  return CapacityAfter(blockSize, block::kLobChunkDataOffset);
}

std::size_t SecureFileBlockCapacity(std::int32_t blockSize) {
  return CapacityAfter(blockSize, block::kSecureFileDataOffset);
}

// Only BasicFile columns get an index loaded. A SecureFile column keeps an empty map, so the index
// lookup in columnFor never picks it. Loading happens once here, and every later fetch looks ids
// up in memory.
SegmentLobStore::SegmentLobStore(const DatafileSet& files, const TableToRead& table,
                                 const EventLog& log)
    : files_(files), log_(log), tableName_(table.name) {
  for (const TableLob& lob : table.lobs) {
    Column column{lob, {}};
    if (!lob.secureFile) column.index = LoadLobIndex(files, lob, log, table.name);
    columns_.push_back(std::move(column));
  }
}

LobFetch SegmentLobStore::fetch(std::int32_t intColNo, Bytes locator,
                                std::vector<std::uint8_t>& out) const {
  const Column* column = columnFor(intColNo, locator);
  if (column == nullptr) return LobFetch::kNotMapped;
  // from marks where this value's bytes begin, so whatever out already held is left untouched. The
  // swap below covers only the appended bytes, including those of a value that was cut.
  const std::size_t from = out.size();
  const LobFetch fetched = column->lob.secureFile ? fetchSecureFile(*column, locator, out)
                                                  : fetchBasicFile(*column, locator, out);
  if (column->lob.littleEndianText) SwapUtf16Units(std::span(out).subspan(from));
  return fetched;
}

// True when any segment of the column is marked, so with several partition segments one marked
// entry is enough.
bool SegmentLobStore::littleEndianText(std::int32_t intColNo) const {
  return std::any_of(columns_.begin(), columns_.end(), [intColNo](const Column& column) {
    return column.lob.intColNo == intColNo && column.lob.littleEndianText;
  });
}

// Collects every segment with this column number; with zero or one candidate the locator is not
// decoded. With several, the index route is settled by which index holds the LOB id, and the chunk
// and extent routes by reading the first block and comparing its data object with each segment's.
// Every case that cannot be decided falls back to the first candidate.
const SegmentLobStore::Column* SegmentLobStore::columnFor(std::int32_t intColNo,
                                                          Bytes locator) const {
  std::vector<const Column*> candidates;
  for (const Column& column : columns_) {
    if (column.lob.intColNo == intColNo) candidates.push_back(&column);
  }
  if (candidates.size() <= 1) return candidates.empty() ? nullptr : candidates.front();
  // A partitioned table's column has a segment per partition: the value's
  // LOB id is in its own fragment's index, its first block carries its own
  // fragment's data object.
  const std::optional<LobOutOfRow> place = ReadOutOfRowLocator(locator);
  if (!place) return candidates.front();
  if (place->route == LobRoute::kIndex) {
    const std::string id(place->lobId.begin(), place->lobId.end());
    for (const Column* column : candidates) {
      if (column->index.contains(id)) return column;
    }
    return candidates.front();
  }
  const std::uint32_t first = place->route == LobRoute::kChunkList
                                  ? place->chunks.front()
                                  : (place->extents.empty() ? 0 : place->extents.front().rdba);
  // thread_local gives each thread its own buffer, reused across calls, so the one-block read only
  // allocates when the buffer has to grow.
  thread_local std::vector<std::uint8_t> image;
  // A first address of 0, or a block that reads short, leaves no data object to compare, so the
  // first candidate is taken.
  if (first == 0 || readBlocks(*candidates.front(), first, 1, image) != 1) {
    return candidates.front();
  }
  const auto dataObject = ByteView(image, files_.order()).u32(block::kDataObjectOffset);
  for (const Column* column : candidates) {
    if (dataObject == static_cast<std::uint32_t>(column->lob.lobDataObjectNo)) return column;
  }
  return candidates.front();
}

void SegmentLobStore::cut(const Column& column, std::uint32_t rdba, const std::string& why) const {
  log_.write(tableName_ + ": a LOB of column " + std::to_string(column.lob.intColNo) +
             " is cut at " + RdbaText(rdba) + ": " + why);
}

std::size_t SegmentLobStore::readBlocks(const Column& column, std::uint32_t rdba,
                                        std::size_t count,
                                        std::vector<std::uint8_t>& buffer) const {
  // The rdba carries a relative file number. The column's relativeFiles pairs map it to an
  // absolute one, and an unmatched number is used as it stands.
  std::int32_t fileNo = RdbaFileOf(rdba);
  for (const auto& [relative, absolute] : column.lob.relativeFiles) {
    if (relative == fileNo) {
      fileNo = absolute;
      break;
    }
  }
  const auto file = FindFileByNumber(files_, fileNo);
  const std::int64_t blockNo = RdbaBlockOf(rdba);
  if (!file || files_.blockSize <= 0 || blockNo >= files_.dataFiles[*file].blockCount) return 0;
  // Never past the file's end, nor past the last block an address can name.
  const auto inFile = static_cast<std::size_t>(files_.dataFiles[*file].blockCount - blockNo);
  const auto addressable = static_cast<std::size_t>(RdbaBlockOf(0xFFFFFFFFu) - blockNo + 1);
  // For example, a file of 100 blocks with blockNo 98 and count 8 gives inFile 2, so only two
  // blocks are read and the buffer is sized for two.
  count = std::min({count, inFile, addressable});
  buffer.resize(count * static_cast<std::size_t>(files_.blockSize));
  return ReadConsecutiveBlocks(files_, *file, blockNo, buffer);
}

// Checks run in a fixed order: type, checksum, then owner (data object, LOB id, page). The first
// check that fails names its reason in the log. take is want capped at one block's capacity, so a
// value's last block gives only the bytes still owed.
bool SegmentLobStore::takeBasicFileBlock(const Column& column, std::uint32_t rdba, Bytes image,
                                         Bytes lobId, std::uint32_t page, std::uint64_t want,
                                         std::vector<std::uint8_t>& out) const {
  const ByteView block(image, files_.order());
  if (block.u8(block::kTypeOffset) != block::kTypeLobChunk) {
    cut(column, rdba, "not a LOB chunk block");
    return false;
  }
  if (!BlockChecksumOk(image)) {
    cut(column, rdba, "bad checksum");
    return false;
  }
  // An id range that does not fit in the image yields no value, and that counts as a mismatch
  // rather than a read.
  const auto id = block.bytes(block::kLobChunkLobIdOffset, lobId.size());
  if (block.u32(block::kDataObjectOffset) !=
          static_cast<std::uint32_t>(column.lob.lobDataObjectNo) ||
      !id || !std::equal(id->begin(), id->end(), lobId.begin(), lobId.end()) ||
      block.u32(block::kLobChunkPageOffset) != page) {
    cut(column, rdba, "the block belongs to another LOB or object");
    return false;
  }
  const std::size_t take = static_cast<std::size_t>(
      std::min<std::uint64_t>(want, BasicFileBlockCapacity(files_.blockSize)));
  const auto data = block.bytes(block::kLobChunkDataOffset, take);
  if (!data) return false;
  out.insert(out.end(), data->begin(), data->end());
  return true;
}

// Extents belong to SecureFile values and are refused here. On the index route, the id's entries
// must start at page 0, whose first 16 bytes are the inode giving the block count and the
// last-block bytes; after it come the chunk addresses of page 0, then those of each later page in
// order. The length is fullBlocks * capacity + lastBytes.
LobFetch SegmentLobStore::fetchBasicFile(const Column& column, Bytes locator,
                                         std::vector<std::uint8_t>& out) const {
  const std::optional<LobOutOfRow> place = ReadOutOfRowLocator(locator);
  if (!place || place->route == LobRoute::kExtents) return LobFetch::kNotMapped;
  std::uint64_t fullBlocks = place->fullBlocks;
  std::uint64_t lastBytes = place->lastBlockBytes;
  std::vector<std::uint32_t> chunks = place->chunks;
  if (place->route == LobRoute::kIndex) {
    const auto found = column.index.find(std::string(place->lobId.begin(), place->lobId.end()));
    // Entries are kept in page order, so the front must be page 0 with the inode. Without it, the
    // value cannot be measured.
    if (found == column.index.end() || found->second.front().page != 0) {
      log_.write(tableName_ + ": the LOB index has no entry for a LOB of column " +
                 std::to_string(column.lob.intColNo));
      return LobFetch::kCut;
    }
    const ByteView inode(found->second.front().data, ByteOrder::kBig);
    fullBlocks = *inode.u32(kInodeBlocksAt);
    lastBytes = *inode.u16(kInodeBytesAt);
    for (const LobIndexEntry& entry : found->second) {
      const ByteView data(entry.data, ByteOrder::kBig);
      for (std::size_t at = entry.page == 0 ? kInodeBytes : 0; at < kLobIndexDataBytes; at += 4) {
        chunks.push_back(*data.u32(at));
      }
    }
  }
  const std::uint64_t capacity = BasicFileBlockCapacity(files_.blockSize);
  if (capacity == 0) return LobFetch::kCut;
  std::uint64_t remaining = fullBlocks * capacity + lastBytes;
  const auto chunkBlocks = static_cast<std::uint32_t>(column.lob.chunkBlocks);
  const auto blockSize = static_cast<std::size_t>(files_.blockSize);
  thread_local std::vector<std::uint8_t> images;
  // page counts blocks across all chunks, matching the page number stored in each chunk block, so
  // it advances per block, not per chunk.
  std::uint32_t page = 0;
  for (std::uint32_t chunk : chunks) {
    // Reaching an address of 0 while bytes remain cuts the value; zero addresses after the length
    // is met are never reached.
    if (chunk == 0) return LobFetch::kCut;
    // A chunk's blocks follow each other in its file: the ones the value
    // still needs are read at once.
    const std::uint64_t needed = (remaining + capacity - 1) / capacity;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBlocks, needed));
    const std::size_t read = readBlocks(column, chunk, count, images);
    for (std::uint32_t k = 0; k < count; ++k, ++page) {
      if (k >= read) {
        cut(column, chunk + k, "no open datafile holds the block");
        return LobFetch::kCut;
      }
      const Bytes image(images.data() + k * blockSize, blockSize);
      if (!takeBasicFileBlock(column, chunk + k, image, place->lobId, page, remaining, out)) {
        return LobFetch::kCut;
      }
      // Subtracts at most what remains, so the last, partial block brings remaining to exactly 0
      // instead of wrapping.
      remaining -= std::min(remaining, capacity);
    }
    // Stops as soon as the length is met, so trailing chunks in the list are neither read nor
    // checked.
    if (remaining == 0) return LobFetch::kWhole;
  }
  // Reached when the chunk list is used up; a zero-length value with no chunks ends here as whole.
  if (remaining == 0) return LobFetch::kWhole;
  log_.write(tableName_ + ": a LOB of column " + std::to_string(column.lob.intColNo) +
             " names fewer chunks than its length needs");
  return LobFetch::kCut;
}

// The block must be a data block of the SecureFile kind, with a good checksum and this column's
// data object. Its byte count is the HWM field capped at capacity, and an unreadable field counts
// as 0. At most want bytes are taken, so a block with HWM 0 appends nothing, which fetchSecureFile
// takes as the end of the extent's data.
bool SegmentLobStore::takeSecureFileBlock(const Column& column, std::uint32_t rdba, Bytes image,
                                          std::uint64_t want,
                                          std::vector<std::uint8_t>& out) const {
  const ByteView block(image, files_.order());
  if (block.u8(block::kTypeOffset) != block::kTypeData ||
      block.u8(block::kDataKindOffset) != block::kDataKindSecureFile) {
    cut(column, rdba, "not a SecureFile data block");
    return false;
  }
  if (!BlockChecksumOk(image)) {
    cut(column, rdba, "bad checksum");
    return false;
  }
  if (block.u32(block::kDataObjectOffset) !=
      static_cast<std::uint32_t>(column.lob.lobDataObjectNo)) {
    cut(column, rdba, "the block belongs to another object");
    return false;
  }
  const auto hwm = block.u32(block::kSecureFileHwmOffset);
  const std::uint64_t held =
      std::min<std::uint64_t>(hwm.value_or(0), SecureFileBlockCapacity(files_.blockSize));
  const auto data =
      block.bytes(block::kSecureFileDataOffset, static_cast<std::size_t>(std::min(want, held)));
  if (!data) return false;
  out.insert(out.end(), data->begin(), data->end());
  return true;
}

// Only the extent route is read here: a chunk list belongs to BasicFile values, and the index
// route is logged as cut. The length comes straight from the locator. Runs are sized for blocks
// holding full capacity. When blocks hold less, remaining stays above zero and the while loop
// reads another run from where k stopped.
LobFetch SegmentLobStore::fetchSecureFile(const Column& column, Bytes locator,
                                          std::vector<std::uint8_t>& out) const {
  const std::optional<LobOutOfRow> place = ReadOutOfRowLocator(locator);
  if (!place || place->route == LobRoute::kChunkList) return LobFetch::kNotMapped;
  if (place->route == LobRoute::kIndex) {
    // The locator names no extents: they are in the SecureFile LOB index,
    // whose entries no dump shows. The value is lost, and said so.
    log_.write(tableName_ + ": a SecureFile LOB of column " + std::to_string(column.lob.intColNo) +
               " keeps its extents in its LOB index, which is not read");
    return LobFetch::kCut;
  }
  std::uint64_t remaining = place->length;
  const std::uint64_t capacity = SecureFileBlockCapacity(files_.blockSize);
  if (capacity == 0) return LobFetch::kCut;
  const auto blockSize = static_cast<std::size_t>(files_.blockSize);
  thread_local std::vector<std::uint8_t> images;
  for (const LobExtentRef& extent : place->extents) {
    // An extent's blocks follow each other in its file: as many as the value
    // could still fill are read at once (more when blocks hold less).
    std::uint32_t k = 0;
    bool extentEnded = false;
    while (k < extent.blocks && remaining > 0 && !extentEnded) {
      // For example, capacity 8000 and remaining 20000 in a 10-block extent give needed 3. If
      // those blocks hold 8000, 8000 and 2000 bytes, remaining is 2000, and a second run of one
      // block starts at k = 3.
      const std::uint64_t needed = (remaining + capacity - 1) / capacity;
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(extent.blocks - k, needed));
      const std::uint32_t first = extent.rdba + k;
      const std::size_t read = readBlocks(column, first, count, images);
      for (std::size_t b = 0; b < count && remaining > 0; ++b, ++k) {
        if (b >= read) {
          cut(column, extent.rdba + k, "no open datafile holds the block");
          return LobFetch::kCut;
        }
        const Bytes image(images.data() + b * blockSize, blockSize);
        const std::size_t before = out.size();
        if (!takeSecureFileBlock(column, extent.rdba + k, image, remaining, out)) {
          return LobFetch::kCut;
        }
        const std::size_t taken = out.size() - before;
        if (taken == 0) {  // an empty block ends the extent's data
          extentEnded = true;
          break;
        }
        remaining -= taken;
      }
    }
  }
  // Every extent is walked before this test, so the shortfall is logged once, with its byte count.
  if (remaining == 0) return LobFetch::kWhole;
  log_.write(tableName_ + ": a SecureFile LOB of column " + std::to_string(column.lob.intColNo) +
             " has " + std::to_string(remaining) + " bytes more than its extents hold");
  return LobFetch::kCut;
}

}  // namespace kestrel

/*
 * Plans a LOB column's segment. The constructor walks the rows once, gives each non-NULL cell a
 * LOB id, decides whether it leaves the row and reserves its span of the segment's data blocks.
 * Once the segment's file and first data block are known, locator encodes each row's locator,
 * writeData writes the chunk or SecureFile blocks, and indexBlocks and writeIndex size and write
 * the BasicFile LOB index leaves. locator, writeData and writeIndex must be given the same file
 * and first data block, or the addresses they write will not match the blocks that hold the data.
 */
#include "oragen/lob_segments.h"

#include <algorithm>
#include <stdexcept>

#include "oragen/lob_blocks.h"
#include "oragen/row_blocks.h"
#include "oragen/values.h"

namespace oragen {
namespace {

// A locator lists chunk addresses only for values of at most 12 chunks.
constexpr std::size_t kLocatorChunks = 12;
// A SecureFile extent covers at most 0xFFFF blocks, so a longer value is split across several
// extents.
constexpr std::uint32_t kMaxExtentBlocks = 0xFFFF;
constexpr std::int32_t kPropertyInRow = 0x02;
constexpr std::int32_t kPropertySecureFile = 0x800;

// The file number sits above bit 22 and the block number in the low 22 bits; file 5, block 100
// gives 0x01400064.
std::uint32_t Rdba(std::uint32_t fileNo, std::uint32_t blockNo) {
  return (fileNo << 22) | (blockNo & 0x3FFFFF);
}

}  // namespace

LobSegmentPlan::LobSegmentPlan(const LobColumnDef& def, std::int32_t typeNo,
                               std::uint32_t blockSize, const std::vector<RowValues>& rows,
                               std::size_t column, std::uint64_t& nextLobId)
    : def_(def), clob_(typeNo == typecode::kClob), blockSize_(blockSize) {
  // A chunk size of 0 becomes 1, since chunkBlocks is a divisor at 295 and 377 and the step of the
  // loop in chunkAddresses.
  if (def_.chunkBlocks == 0) def_.chunkBlocks = 1;
  capacity_ =
      def_.secureFile ? SecureFileBlockCapacity(blockSize) : LobChunkBlockCapacity(blockSize);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Cells beyond the row's length and NULL cells get no Value, so locator returns NULL for them.
    if (column >= rows[r].size() || !rows[r][column]) continue;
    Value value;
    value.row = r;
    value.data = *rows[r][column];
    value.lobId = nextLobId++;
    // The test is strictly greater than, so a value of exactly inlineBytes bytes stays in the row;
    // with inlineBytes 0, an empty value also stays.
    value.outOfRow = value.data.size() > def_.inlineBytes;
    if (value.outOfRow) {
      // Blocks are rounded up and, for BasicFile, reserved in whole chunks. For example, with a
      // capacity of 8000, 20000 bytes need 3 blocks; with chunkBlocks 2, dataBlocks_ advances by
      // 4.
      value.blocks = static_cast<std::uint32_t>((value.data.size() + capacity_ - 1) / capacity_);
      value.firstBlock = dataBlocks_;
      // A BasicFile value takes whole chunks.
      const std::uint32_t unit = def_.secureFile ? 1 : def_.chunkBlocks;
      dataBlocks_ += (value.blocks + unit - 1) / unit * unit;
    }
    values_.push_back(std::move(value));
  }
}

std::int32_t LobSegmentPlan::property() const {
  const bool inRow = def_.inlineBytes > 0 || def_.chunksInLocator || def_.secureFile;
  return (inRow ? kPropertyInRow : 0) | (def_.secureFile ? kPropertySecureFile : 0);
}

// Gives one address per chunk, naming the chunk's first block: 5 blocks in chunks of 2 give the
// addresses of blocks 0, 2 and 4 of the value.
std::vector<std::uint32_t> LobSegmentPlan::chunkAddresses(const Value& value, std::uint32_t fileNo,
                                                          std::uint32_t firstDataBlock) const {
  std::vector<std::uint32_t> chunks;
  for (std::uint32_t k = 0; k < value.blocks; k += def_.chunkBlocks) {
    chunks.push_back(Rdba(fileNo, firstDataBlock + value.firstBlock + k));
  }
  return chunks;
}

ColumnValue LobSegmentPlan::locator(std::size_t row, std::uint32_t fileNo,
                                    std::uint32_t firstDataBlock) const {
  // A linear search over values_, which holds only the non-NULL cells, in row order.
  const auto found =
      std::find_if(values_.begin(), values_.end(), [row](const Value& v) { return v.row == row; });
  if (found == values_.end()) return std::nullopt;
  const Value& value = *found;
  LobLocatorDef locator;
  locator.clob = clob_;
  locator.twoByteData = clob_;
  locator.lobId = value.lobId;
  if (!value.outOfRow) {
    locator.storage =
        def_.secureFile ? LobStorage::kSecureFileInline : LobStorage::kBasicFileInline;
    locator.data = value.data;
    return EncodeLobLocator(locator);
  }
  if (def_.secureFile) {
    locator.storage = LobStorage::kSecureFileExtents;
    locator.length = value.data.size();
    // 150000 blocks become extents of 65535, 65535 and 18930 blocks.
    for (std::uint32_t k = 0; k < value.blocks; k += kMaxExtentBlocks) {
      locator.extents.emplace_back(Rdba(fileNo, firstDataBlock + value.firstBlock + k),
                                   std::min(kMaxExtentBlocks, value.blocks - k));
    }
    return EncodeLobLocator(locator);
  }
  const std::vector<std::uint32_t> chunks = chunkAddresses(value, fileNo, firstDataBlock);
  // With neither inline bytes nor chunks in the locator, the locator carries no addresses, and the
  // chunks can be reached only through the LOB index.
  if (def_.inlineBytes == 0 && !def_.chunksInLocator) {
    locator.storage = LobStorage::kDisabledInRow;  // the LOB index alone
    return EncodeLobLocator(locator);
  }
  locator.storage = LobStorage::kBasicFileChunks;
  // 20000 bytes with a capacity of 8000 give 2 full blocks and 4000 bytes in the last one; an
  // exact multiple gives 0 in the last block.
  locator.fullBlocks = static_cast<std::uint32_t>(value.data.size() / capacity_);
  locator.lastBlockBytes = static_cast<std::uint32_t>(value.data.size() % capacity_);
  // A value of more than 12 chunks still gets kBasicFileChunks storage, but its locator lists no
  // chunks.
  if (def_.chunksInLocator && chunks.size() <= kLocatorChunks) locator.chunks = chunks;
  return EncodeLobLocator(locator);
}

std::uint32_t LobSegmentPlan::writeData(DatafileImage& image, std::uint32_t firstDataBlock,
                                        std::uint32_t dataObject) const {
  for (const Value& value : values_) {
    if (!value.outOfRow) continue;
    const std::vector<std::uint8_t> id = LobIdBytes(value.lobId);
    // Block k takes bytes k*capacity_ onward, and the last block takes whatever remains. The page
    // written is the block index k. Blocks reserved only to round a value up to a whole chunk are
    // not written here, yet the returned count dataBlocks_ includes them.
    for (std::uint32_t k = 0; k < value.blocks; ++k) {
      const std::size_t from = k * capacity_;
      const std::size_t size = std::min(capacity_, value.data.size() - from);
      const std::span<const std::uint8_t> data(value.data.data() + from, size);
      const std::uint32_t blockNo = firstDataBlock + value.firstBlock + k;
      BlockWriter block = image.rawBlock(blockNo);
      if (def_.secureFile) {
        WriteSecureFileDataBlock(block, image.design(), blockNo, dataObject, id, data);
      } else {
        WriteLobChunkBlock(block, image.design(), blockNo, dataObject, id, k, data);
      }
    }
  }
  return dataBlocks_;
}

std::uint32_t LobSegmentPlan::indexBlocks() const {
  std::size_t entries = 0;
  for (const Value& value : values_) {
    if (!value.outOfRow) continue;
    const std::size_t chunks = (value.blocks + def_.chunkBlocks - 1) / def_.chunkBlocks;
    // Mirrors LobIndexEntries: one entry for the first 4 chunks, then one for every 8 more, so 10
    // chunks need 1 + 1 entries. The count must agree with writeIndex so the space reserved for
    // the leaves fits what is written.
    entries += 1 + (chunks > 4 ? (chunks - 4 + 7) / 8 : 0);
  }
  const std::size_t perBlock = LobIndexEntriesPerBlock(blockSize_);
  return static_cast<std::uint32_t>(std::max<std::size_t>(1, (entries + perBlock - 1) / perBlock));
}

std::uint32_t LobSegmentPlan::writeIndex(DatafileImage& image, std::uint32_t firstBlock,
                                         std::uint32_t dataObject, std::uint32_t fileNo,
                                         std::uint32_t lobFirstDataBlock) const {
  // Keys in index order: LOB id, then page (lob ids grow with the rows).
  std::vector<std::vector<std::uint8_t>> entries;
  for (const Value& value : values_) {
    if (!value.outOfRow) continue;
    // The chunk addresses and the full and last-block sizes are derived exactly as locator derives
    // them, so the index and the locators describe the same blocks.
    for (auto& entry : LobIndexEntries(
             value.lobId, chunkAddresses(value, fileNo, lobFirstDataBlock), def_.chunkBlocks,
             static_cast<std::uint32_t>(value.data.size() / capacity_),
             static_cast<std::uint32_t>(value.data.size() % capacity_))) {
      entries.push_back(std::move(entry));
    }
  }
  const std::size_t perBlock = LobIndexEntriesPerBlock(blockSize_);
  std::uint32_t written = 0;
  // The written == 0 condition writes one empty leaf even when there are no entries, matching the
  // minimum of 1 from indexBlocks; the min(from, size) bound keeps the iterator in range in that
  // case.
  for (std::size_t from = 0; from < entries.size() || written == 0; from += perBlock) {
    const std::size_t to = std::min(entries.size(), from + perBlock);
    const std::vector<std::vector<std::uint8_t>> part(
        entries.begin() + static_cast<std::ptrdiff_t>(std::min(from, entries.size())),
        entries.begin() + static_cast<std::ptrdiff_t>(to));
    BlockWriter block = image.rawBlock(firstBlock + written);
    // Key count 2 covers the two key columns of each entry, the LOB id and the page.
    WriteEncodedLeafBlock(block, image.design(), firstBlock + written, dataObject, 2, part);
    ++written;
    if (to >= entries.size()) break;
  }
  return written;
}

}  // namespace oragen

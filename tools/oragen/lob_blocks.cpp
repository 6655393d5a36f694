// Offsets: docs/format/lobs.md (chunk block [INF], SecureFile data block
// [DUMP B11] with [INF] fields, index entry [DUMP S8, S9]).
#include "oragen/lob_blocks.h"

#include <algorithm>
#include <stdexcept>

#include "oragen/block_images.h"

namespace oragen {
namespace {

using layout::kDataObject;
using layout::kTypeLobChunk;
// Chunk block fields written after FormatBlock: the 10-byte LOB id from byte 28, the page number
// at 40, and the data from 56 up to the tail.
constexpr std::size_t kChunkLobId = 28;
constexpr std::size_t kChunkPage = 40;
constexpr std::size_t kChunkData = 56;

constexpr std::uint8_t kDataKindSecureFile = 5;
constexpr std::size_t kSecureFlags = 76;  // kdlich: flg0 0x20 = data
// SecureFile fields sit past the data block header that WriteDataBlock lays down: the LOB id from
// 88, the count of valid bytes at 124 and the data from 128.
constexpr std::size_t kSecureLobId = 88;
constexpr std::size_t kSecureHwm = 124;
constexpr std::size_t kSecureData = 128;
using layout::kTailBytes;

constexpr std::size_t kIndexDataBytes = 32;
constexpr std::size_t kInodeAddresses = 4;
constexpr std::size_t kEntryAddresses = 8;
// 50 bytes per index entry, matching what Entry builds: flag and lock (2), the data area (32), a
// length byte and the 10-byte LOB id (11), and a length byte and the 4-byte page (5).
constexpr std::size_t kEntryBytes = 2 + kIndexDataBytes + 11 + 5;

// Appends the low `bytes` bytes of value, high byte first, and drops any higher bytes;
// PutBigEndian(out, 0x0102, 4) appends 00 00 01 02.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

std::vector<std::uint8_t> Entry(std::uint64_t lobId, std::uint32_t page,
                                std::vector<std::uint8_t> data) {
  // Pads the data area with zeros to 32 bytes. The inode (16 bytes plus at most 4 addresses) and a
  // continuation entry (at most 8 addresses) both come to 32 bytes when full.
  data.resize(kIndexDataBytes, 0);
  std::vector<std::uint8_t> entry(2 + data.size(), 0x00);  // flag, lock, the data area
  std::copy(data.begin(), data.end(), entry.begin() + 2);
  const std::vector<std::uint8_t> id = LobIdBytes(lobId);
  entry.push_back(static_cast<std::uint8_t>(id.size()));
  entry.insert(entry.end(), id.begin(), id.end());
  entry.push_back(4);
  PutBigEndian(entry, page, 4);
  return entry;
}

}  // namespace

std::size_t LobChunkBlockCapacity(std::uint32_t blockSize) {
  return blockSize - kChunkData - kTailBytes;
}

std::size_t SecureFileBlockCapacity(std::uint32_t blockSize) {
  return blockSize - kSecureData - kTailBytes;
}

// For lobId 5 this gives 00 00 00 01 00 00 00 00 00 05.
std::vector<std::uint8_t> LobIdBytes(std::uint64_t lobId) {
  std::vector<std::uint8_t> id = {0x00, 0x00, 0x00, 0x01};
  PutBigEndian(id, lobId, 6);
  return id;
}

void WriteLobChunkBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                        std::uint32_t dataObject, std::span<const std::uint8_t> lobId,
                        std::uint32_t page, std::span<const std::uint8_t> data) {
  // The size check comes before FormatBlock, so a chunk that is too large throws and leaves the
  // block untouched.
  if (data.size() > LobChunkBlockCapacity(design.blockSize)) {
    throw std::length_error("oragen: LOB chunk data does not fit a block");
  }
  FormatBlock(block, design, blockNo, kTypeLobChunk);
  block.u32(kDataObject, dataObject);
  block.bytes(kChunkLobId, lobId);
  block.u32(kChunkPage, page);
  block.bytes(kChunkData, data);
}

void WriteSecureFileDataBlock(BlockWriter& block, const DatafileLayout& design,
                              std::uint32_t blockNo, std::uint32_t dataObject,
                              std::span<const std::uint8_t> lobId,
                              std::span<const std::uint8_t> data) {
  if (data.size() > SecureFileBlockCapacity(design.blockSize)) {
    throw std::length_error("oragen: SecureFile data does not fit a block");
  }
  // A SecureFile block is an ordinary data block of kind 5 with one ITL; the SecureFile fields are
  // then written over the data area at fixed offsets.
  DataBlockLayout layout;
  layout.dataObject = dataObject;
  layout.dataKind = kDataKindSecureFile;
  layout.itlCount = 1;
  layout.emptyTableHeader = false;
  WriteDataBlock(block, design, blockNo, layout);
  block.u8(kSecureFlags, 0x20);
  block.bytes(kSecureLobId, lobId);
  block.u32(kSecureHwm, static_cast<std::uint32_t>(data.size()));
  block.bytes(kSecureData, data);
}

std::vector<std::vector<std::uint8_t>> LobIndexEntries(std::uint64_t lobId,
                                                       const std::vector<std::uint32_t>& chunks,
                                                       std::uint32_t chunkBlocks,
                                                       std::uint32_t fullBlocks,
                                                       std::uint32_t lastBlockBytes) {
  std::vector<std::vector<std::uint8_t>> entries;
  // The inode takes 4 header bytes, then fullBlocks (4), lastBlockBytes (2) and a version (6),
  // which is 16 bytes, followed by up to 4 chunk addresses.
  std::vector<std::uint8_t> inode = {0x00, 0x20, 0x03, 0x00};  // size 32, flags, future
  PutBigEndian(inode, fullBlocks, 4);
  PutBigEndian(inode, lastBlockBytes, 2);
  PutBigEndian(inode, 1, 6);  // version
  std::size_t next = 0;
  for (; next < chunks.size() && next < kInodeAddresses; ++next) {
    PutBigEndian(inode, chunks[next], 4);
  }
  entries.push_back(Entry(lobId, 0, std::move(inode)));
  while (next < chunks.size()) {
    // The page key is the chunk index times chunkBlocks. With 10 chunks of 2 blocks, the page 0
    // entry holds chunks 0 to 3, and one entry keyed by page 8 holds chunks 4 to 9.
    const auto page = static_cast<std::uint32_t>(next) * chunkBlocks;
    std::vector<std::uint8_t> data;
    for (std::size_t k = 0; k < kEntryAddresses && next < chunks.size(); ++k, ++next) {
      PutBigEndian(data, chunks[next], 4);
    }
    entries.push_back(Entry(lobId, page, std::move(data)));
  }
  return entries;
}

std::size_t LobIndexEntriesPerBlock(std::uint32_t blockSize) {
  // Room after the block header, ITLs, leaf header and tail, kept generous.
  constexpr std::size_t kOverhead = 200;
  // The divisor adds a 2-byte row-directory slot to each entry. For 8192-byte blocks this is (8192
  // - 200) / 52 = 153; blocks of 200 bytes or fewer still get 1.
  return blockSize > kOverhead ? (blockSize - kOverhead) / (kEntryBytes + 2) : 1;
}

}  // namespace oragen

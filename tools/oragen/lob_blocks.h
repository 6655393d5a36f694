// The blocks of LOB segments as docs/format/lobs.md lays them out: BasicFile
// chunk blocks, SecureFile data blocks, and the leaf entries of a BasicFile
// LOB index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "oragen/block_writer.h"
#include "oragen/datafile_layout.h"

namespace oragen {

// Bytes of data one block holds.
std::size_t LobChunkBlockCapacity(std::uint32_t blockSize);
std::size_t SecureFileBlockCapacity(std::uint32_t blockSize);

// The 10-byte LOB id of the locator and the index key: 00 00 00 01, then the
// low 6 bytes of lobId, high byte first (as EncodeLobLocator writes it).
std::vector<std::uint8_t> LobIdBytes(std::uint64_t lobId);

// A BasicFile chunk block (type 0x28): data object, LOB id, the block's page
// within the value and its data. Throws when data does not fit.
void WriteLobChunkBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                        std::uint32_t dataObject, std::span<const std::uint8_t> lobId,
                        std::uint32_t page, std::span<const std::uint8_t> data);

// A SecureFile data block (type 6, data kind 5): LOB id, valid bytes (hwm)
// and the data.
void WriteSecureFileDataBlock(BlockWriter& block, const DatafileLayout& design,
                              std::uint32_t blockNo, std::uint32_t dataObject,
                              std::span<const std::uint8_t> lobId,
                              std::span<const std::uint8_t> data);

// The LOB index leaf entries of one value (flag, lock, 32-byte data area,
// LOB id key, page number key): page 0 holds the inode (full blocks, bytes
// in the last block) and the first 4 chunk addresses; each later entry 8
// more, keyed by the page of its first chunk.
std::vector<std::vector<std::uint8_t>> LobIndexEntries(std::uint64_t lobId,
                                                       const std::vector<std::uint32_t>& chunks,
                                                       std::uint32_t chunkBlocks,
                                                       std::uint32_t fullBlocks,
                                                       std::uint32_t lastBlockBytes);

// Entries one LOB index leaf block takes (each entry is 50 bytes and a slot).
std::size_t LobIndexEntriesPerBlock(std::uint32_t blockSize);

}  // namespace oragen

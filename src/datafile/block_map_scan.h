// Full scan: reads every block of a datafile once, sequentially, and keeps an
// 11-byte summary of each in the file's block map, so that a table's blocks can
// later be picked by data object number without reading the file again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "common/progress.h"
#include "datafile/datafile_set.h"

namespace kestrel {

struct ScanOptions {
  // Apply the file-space bitmap blocks to the map's used flags ("leave out
  // free blocks"). Without it the used flags keep what they had.
  bool markUsedFromBitmaps = false;
};

struct ScanEvents {
  ProgressCallback progress;             // percent of the file's blocks read
  std::function<void()> bitmapFailed;    // a bitmap block could not be applied
};

// Fills dataFiles[fileIndex].blockMap, one entry per block. For a user datafile
// also sets blockCount and clears assm first; for the SYSTEM datafile sets assm
// to 1 when a checksum-valid first-level bitmap block (type 32) is met. The
// file number comes from block 1, or, when block 1 cannot give it, from the
// addresses of all the other blocks (FileNumberVote); the returned notes say
// when that happened, for the log. Short blocks are skipped.
DatafileNotes ScanBlockMap(DatafileSet& set, std::size_t fileIndex, bool isSystem,
                           const ScanOptions& options, const ScanEvents& events);

// True when the block number of a stored RDBA is 3..127: only file-space
// bitmap blocks in that range are applied.
bool InBitmapRange(const RdbaBytes& stored, ByteOrder order);

// Applies one file-space bitmap block (type 30) to the used flags of file:
// each bit covers 65536 bytes of blocks, starting at the block number stored
// at offset 24. Bits that reach past the map or past the block are ignored.
// Returns 0 on success, 1 when the block is too short to hold its start field.
std::int32_t ReadSpaceBitmap(std::span<const std::uint8_t> block, Trddatafile& file,
                             std::int32_t blockSize, ByteOrder order);

// The map entries that belong to data object dataObj (stored as 4 bytes in the
// files' byte order): type-6 blocks of the given data kind, and with onlyUsed
// only those the bitmap marks used.
bool BlockMapEntryMatches(const Trdblockinfo& entry, const std::array<std::uint8_t, 4>& dataObj,
                          std::uint8_t dataKind, bool onlyUsed);

}  // namespace kestrel

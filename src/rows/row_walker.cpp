// The row walkers' entry points: locate and read one block of the open
// datafiles into a reused buffer of exactly one block, then walk the image.
#include "rows/row_walker.h"

#include <vector>

#include "rows/block_rows.h"

namespace kestrel {
namespace {

// Offsets in a block are 16-bit values from a header that itself lies in the
// first kilobyte, so no real block size comes near this; a set that claims
// more is not read.
constexpr std::int32_t kMaxBlockSize = 1 << 16;

struct ReadOutcome {
  bool located = false;
  bool complete = false;
  BlockPlace place;
  Bytes image;
};

ReadOutcome ReadWalkedBlock(const WalkContext& context, std::int64_t blockIndex) {
  ReadOutcome outcome;
  if (!context.files) return outcome;
  const DatafileSet& files = *context.files;
  const auto location = LocateBlock(files, blockIndex);
  if (!location) return outcome;
  outcome.located = true;
  if (files.blockSize <= 0 || files.blockSize > kMaxBlockSize) return outcome;

  // Exactly one block long, so a memory checker sees any read past the image;
  // reallocated only when the block size changes.
  thread_local std::vector<std::uint8_t> buffer;
  if (buffer.size() != static_cast<std::size_t>(files.blockSize)) {
    buffer = std::vector<std::uint8_t>(static_cast<std::size_t>(files.blockSize));
  }
  if (ReadBlock(files, location->fileIndex, location->blockNo, buffer) != buffer.size()) {
    return outcome;
  }
  outcome.complete = true;
  outcome.image = buffer;
  outcome.place = {blockIndex, location->fileIndex, location->blockNo,
                   files.dataFiles[location->fileIndex].assm != 0, files.order()};
  return outcome;
}

}  // namespace

std::int32_t ReadTableBlockRows(const WalkContext& context, std::int32_t objectNo,
                                std::int32_t dataObjectNo, std::int64_t blockIndex,
                                std::int32_t tableIndex) {
  const ReadOutcome block = ReadWalkedBlock(context, blockIndex);
  if (!block.located) return 0;
  if (!block.complete) return 1;
  return WalkTableBlockImage(context, block.image, block.place, objectNo, dataObjectNo, tableIndex);
}

std::int32_t ReadIotBlockRows(const WalkContext& context, std::int32_t objectNo,
                              std::int32_t dataObjectNo, std::int64_t blockIndex,
                              std::int32_t /*tableIndex: leaf blocks hold one table*/) {
  const ReadOutcome block = ReadWalkedBlock(context, blockIndex);
  if (!block.located) return 0;
  if (!block.complete) return 1;
  return WalkIotBlockImage(context, block.image, block.place, objectNo, dataObjectNo);
}

std::string ByteToBits(std::uint8_t value) {
  std::string bits(8, '0');
  for (int k = 0; k < 8; ++k) {
    if (value & (1u << k)) bits[static_cast<std::size_t>(k)] = '1';
  }
  return bits;
}

}  // namespace kestrel

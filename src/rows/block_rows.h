// The row walkers' work on a block image already in memory: the table walker
// (heap and cluster blocks) and the index-organized leaf walker. Kept apart
// from reading the block so a test can walk any image exactly as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafile/byte_order.h"
#include "datafile/byte_reader.h"
#include "rows/row_walker.h"

namespace kestrel {

// Where a block image came from; used for the layout (assm), the log, and to
// spare a second checksum of a block the reader has already checked.
struct BlockPlace {
  std::int64_t blockIndex = 0;  // global block index (as passOverBlocks lists them)
  std::size_t fileIndex = 0;    // position of the datafile in the set
  std::int64_t blockNo = 0;     // block number within that file
  bool assm = false;            // the file's space management: where the ITLs start
  ByteOrder order = ByteOrder::kLittle;
  bool checksumGood = false;    // the reader already found the checksum right
};

// The Oracle file number of the datafile a place is in, as log lines and
// reports name it; its position in the set when the set does not know it.
std::int64_t FileNumberOf(const WalkContext& context, const BlockPlace& place);

// Walk one block image (any size; nothing outside it is read). Both return 0:
// every failure skips a slot or gives up the rest of the block.
std::int32_t WalkTableBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                                 std::int32_t objectNo, std::int32_t dataObjectNo,
                                 std::int32_t tableIndex);
std::int32_t WalkIotBlockImage(const WalkContext& context, Bytes image, const BlockPlace& place,
                               std::int32_t objectNo, std::int32_t dataObjectNo);

}  // namespace kestrel

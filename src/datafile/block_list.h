// A table's block list, built from its segment's extent map: every block of
// every extent, numbered globally, but each block inside its own file. The
// extent map comes from a possibly damaged header, so the list is bounded by
// the files that are open and never names a block twice.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "datafile/datafile_set.h"
#include "datafile/segment_header.h"

namespace kestrel {

struct ExtentBlockList {
  std::vector<std::int64_t> blocks;  // global block indexes, extent order
  // Blocks the extent map names that no open file holds: past the end of
  // their own file (a file cut short, a damaged extent length) or in a file
  // that is not open. They are counted, never read from another file.
  std::int64_t missing = 0;
  // Blocks already listed by an earlier extent (a damaged map); listed once.
  std::int64_t repeated = 0;
};

// The blocks of extents in order. A block number past its file's last block
// is counted as missing; the list never holds more entries than the set has
// blocks, whatever lengths the extents claim.
ExtentBlockList BlockListFromExtents(const DatafileSet& set, std::span<const Extent> extents);

// The global block index of (fileIndex, blockNo); the caller has checked that
// the block lies inside the file.
std::int64_t GlobalBlockIndex(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo);

}  // namespace kestrel

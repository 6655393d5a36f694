/*
 * Turns extents into global block indexes, in which a file's blocks are numbered after all blocks
 * of the files before it in the set. Both functions derive that numbering the same way: the sum of
 * the earlier files' block counts, with a negative count taken as zero. Per-file flags, sized from
 * the open files, keep each block listed once and cap the list at the set's total blocks.
 */
#include "datafile/block_list.h"

#include <algorithm>

namespace kestrel {

std::int64_t GlobalBlockIndex(const DatafileSet& set, std::size_t fileIndex, std::int64_t blockNo) {
  // Files of 100 and 50 blocks: (fileIndex 1, blockNo 7) gives 100 + 7 = 107.
  std::int64_t base = 0;
  for (std::size_t i = 0; i < fileIndex && i < set.dataFiles.size(); ++i) {
    base += std::max<std::int64_t>(set.dataFiles[i].blockCount, 0);
  }
  return base + blockNo;
}

ExtentBlockList BlockListFromExtents(const DatafileSet& set, std::span<const Extent> extents) {
  ExtentBlockList list;
  // One flag per block of each open file: bounded by the set, not by what
  // the extent map claims.
  std::vector<std::vector<bool>> listed(set.dataFiles.size());
  std::vector<std::int64_t> bases(set.dataFiles.size(), 0);
  std::int64_t base = 0;
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    const std::int64_t count = std::max<std::int64_t>(set.dataFiles[i].blockCount, 0);
    listed[i].assign(static_cast<std::size_t>(count), false);
    bases[i] = base;
    base += count;
  }

  for (const Extent& extent : extents) {
    const std::int64_t length = extent.length;
    const auto fileIndex = FindFileByNumber(set, extent.fileNo);
    // File number 0 names no file here, so its blocks count as missing even if some file matches
    // it.
    if (!fileIndex || extent.fileNo == 0) {
      list.missing += length;
      continue;
    }
    const std::int64_t count = static_cast<std::int64_t>(listed[*fileIndex].size());
    const std::int64_t first = std::max<std::int64_t>(extent.firstBlock, 0);
    const std::int64_t end = first + length;  // both below 2^33: no overflow
    const std::int64_t inside = std::min(end, count);
    // Only the part past the file's end is missing: with 100 blocks, first 90 and length 20 give
    // blocks 90..99 and 10 missing; first 120 and length 5 give none listed and 5 missing.
    if (end > count) list.missing += end - std::max(first, count);
    for (std::int64_t block = first; block < inside; ++block) {
      const auto at = static_cast<std::size_t>(block);
      if (listed[*fileIndex][at]) {
        ++list.repeated;
        continue;
      }
      listed[*fileIndex][at] = true;
      list.blocks.push_back(bases[*fileIndex] + block);
    }
  }
  return list;
}

}  // namespace kestrel

// A datafile laid out as a locally managed tablespace: header blocks, file-space
// header and bitmaps from block 3, then segments one after another (segment
// header, extent map, data blocks), the bitmap kept in step with them.
#pragma once

#include <cstdint>
#include <vector>

#include "oragen/datafile_image.h"

namespace oragen {

struct SegmentPlan {
  std::uint32_t dataObject = 0;
  std::uint32_t dataBlocks = 1;    // type-6 blocks after the segment's header blocks
  std::uint32_t extentBlocks = 8;  // blocks per extent (the last one may be cut at file end)
  std::uint8_t dataKind = layout::kDataKindTable;
  // Generate the data blocks while the file is written instead of holding
  // them (for large files).
  bool streamDataBlocks = false;
  // Extent entries per extent-map block (0: as many as a block holds). When
  // the segment header cannot take them all, continuation blocks (type 17)
  // follow the header, before the data blocks, chained in block order.
  std::uint32_t extentsPerMapBlock = 0;
};

struct PlacedSegment {
  std::uint32_t firstBlock = 0;   // first block of the first extent
  std::uint32_t endBlock = 0;     // one past the last block of the last extent
  std::uint32_t headerBlock = 0;  // the segment header
  std::uint32_t firstDataBlock = 0;
  std::uint32_t dataBlocks = 0;
  std::vector<Extent> extents;
  std::vector<std::uint32_t> continuationBlocks;  // of the extent map, in chain order
};

// Blocks a segment's extents take when the file has room for all of them:
// bitmap, header, continuation and data blocks, rounded up to whole extents.
std::uint64_t SegmentBlocks(const DatafileLayout& design, const SegmentPlan& plan);

class TablespaceFile {
 public:
  static constexpr std::uint32_t kFileSpaceHeaderBlock = 2;
  static constexpr std::uint32_t kBitmapBlock = 3;        // first file-space bitmap block
  static constexpr std::uint32_t kLastBitmapBlock = 127;  // bitmap blocks live in 3..127

  // dataAreaStart is the first block segments may use (at least 4).
  TablespaceFile(DatafileLayout design, std::uint32_t dataAreaStart = 8);

  DatafileImage& image() { return image_; }
  const DatafileImage& image() const { return image_; }
  const DatafileLayout& design() const { return image_.design(); }
  std::uint32_t nextFreeBlock() const { return nextFree_; }

  // Places a segment at the next free block: in an ASSM file a first-level
  // and a second-level bitmap block come before the segment header (type
  // 35); otherwise the header (type 16) comes first. The extent map's
  // continuation blocks, if any, and the data blocks follow. The extents
  // cover the whole segment. Throws when the file is too small.
  PlacedSegment addSegment(const SegmentPlan& plan);

  // Skips blocks (left unformatted and free) before the next segment.
  void skipBlocks(std::uint32_t count);

 private:
  void writeBitmap();

  DatafileImage image_;
  SpaceBitmapLayout bitmap_;
  std::uint32_t nextFree_;
};

}  // namespace oragen

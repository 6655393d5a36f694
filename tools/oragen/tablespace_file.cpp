// TablespaceFile: segment placement and the file-space bitmap that tracks it.
#include "oragen/tablespace_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "oragen/block_images.h"

namespace oragen {
namespace {

// How a segment fills its place.
struct SegmentShape {
  std::uint32_t overhead = 0;      // bitmap blocks and the header
  std::uint32_t continuation = 0;  // extent-map continuation blocks
  std::uint64_t wanted = 0;        // blocks the segment formats or reserves
  std::uint64_t span = 0;          // blocks its extents cover: wanted in whole extents, cut at room
};

// room is the number of blocks left in the file; when wanted exceeds it the
// shape is returned as far as it got and the caller refuses the segment.
SegmentShape ShapeOf(const DatafileLayout& design, const SegmentPlan& plan, std::uint64_t room) {
  if (plan.extentBlocks == 0) throw std::invalid_argument("oragen: extents need at least 1 block");
  const std::uint64_t capacity = ExtentsPerMapBlock(design);
  const std::uint64_t perBlock = plan.extentsPerMapBlock == 0
                                     ? capacity
                                     : std::min<std::uint64_t>(plan.extentsPerMapBlock, capacity);
  SegmentShape shape;
  shape.overhead = design.assm ? 3 : 1;
  // A continuation block lengthens the segment, which may take one more
  // extent and so one more map block: repeat until the count stands. The
  // count only grows, so this ends.
  for (;;) {
    shape.wanted = std::uint64_t{shape.overhead} + shape.continuation + plan.dataBlocks;
    const std::uint64_t rounded =
        (shape.wanted + plan.extentBlocks - 1) / plan.extentBlocks * plan.extentBlocks;
    shape.span = std::min(rounded, room);
    if (shape.wanted > room) return shape;
    const std::uint64_t extents = (shape.span + plan.extentBlocks - 1) / plan.extentBlocks;
    const std::uint64_t needed = (extents + perBlock - 1) / perBlock - 1;
    if (needed <= shape.continuation) return shape;
    shape.continuation = static_cast<std::uint32_t>(needed);
  }
}

}  // namespace

std::uint64_t SegmentBlocks(const DatafileLayout& design, const SegmentPlan& plan) {
  return ShapeOf(design, plan, UINT64_MAX).span;
}

TablespaceFile::TablespaceFile(DatafileLayout design, std::uint32_t dataAreaStart)
    : image_(design), nextFree_(dataAreaStart) {
  if (dataAreaStart <= kBitmapBlock || dataAreaStart > design.blockCount) {
    throw std::invalid_argument(
        "oragen: the data area must start after block 3 and inside the file");
  }
  BlockWriter spaceHeader = image_.rawBlock(kFileSpaceHeaderBlock);
  WriteFileSpaceHeader(spaceHeader, image_.design(), kFileSpaceHeaderBlock);
  bitmap_.startBlock = dataAreaStart;
  writeBitmap();
}

void TablespaceFile::writeBitmap() {
  // One bitmap block covers BitmapBytesPerBlock * 8 units; a larger data area
  // continues in the blocks after it, each starting where the previous ends.
  const std::size_t perBlock = BitmapBytesPerBlock(design());
  const std::uint32_t blocksPerByte = 8 * layout::BlocksPerBitmapUnit(design().blockSize);
  const std::size_t needed =
      std::max<std::size_t>(1, (bitmap_.bits.size() + perBlock - 1) / perBlock);
  const std::uint32_t available = std::min(bitmap_.startBlock, kLastBitmapBlock + 1) - kBitmapBlock;
  if (needed > available) {
    throw std::invalid_argument("oragen: the file-space bitmap needs " + std::to_string(needed) +
                                " blocks; start the data area later");
  }
  for (std::size_t i = 0; i < needed; ++i) {
    SpaceBitmapLayout part;
    part.startBlock = static_cast<std::uint32_t>(bitmap_.startBlock + i * perBlock * blocksPerByte);
    const std::size_t from = std::min(bitmap_.bits.size(), i * perBlock);
    const std::size_t to = std::min(bitmap_.bits.size(), from + perBlock);
    part.bits.assign(bitmap_.bits.begin() + static_cast<std::ptrdiff_t>(from),
                     bitmap_.bits.begin() + static_cast<std::ptrdiff_t>(to));
    image_.putSpaceBitmap(kBitmapBlock + static_cast<std::uint32_t>(i), part);
  }
}

void TablespaceFile::skipBlocks(std::uint32_t count) {
  if (count > design().blockCount - nextFree_) {
    throw std::invalid_argument("oragen: cannot skip past the end of the file");
  }
  nextFree_ += count;
}

PlacedSegment TablespaceFile::addSegment(const SegmentPlan& plan) {
  const DatafileLayout& fileDesign = design();
  const std::uint64_t room = fileDesign.blockCount - nextFree_;
  const SegmentShape shape = ShapeOf(fileDesign, plan, room);
  if (shape.wanted > room) {
    throw std::invalid_argument("oragen: a segment of " + std::to_string(shape.wanted) +
                                " blocks does not fit the " + std::to_string(room) +
                                " free blocks of file " + std::to_string(fileDesign.fileNo));
  }

  PlacedSegment placed;
  placed.firstBlock = nextFree_;
  placed.endBlock = static_cast<std::uint32_t>(nextFree_ + shape.span);
  placed.headerBlock = nextFree_ + shape.overhead - 1;
  for (std::uint32_t c = 1; c <= shape.continuation; ++c) {
    placed.continuationBlocks.push_back(placed.headerBlock + c);
  }
  placed.firstDataBlock = placed.headerBlock + 1 + shape.continuation;
  placed.dataBlocks = plan.dataBlocks;
  for (std::uint32_t b = placed.firstBlock; b < placed.endBlock; b += plan.extentBlocks) {
    placed.extents.push_back(
        {fileDesign.fileNo, b, std::min(plan.extentBlocks, placed.endBlock - b)});
  }

  if (fileDesign.assm) {
    image_.putFirstLevelBitmap(placed.firstBlock, plan.dataObject);
    BlockWriter second = image_.rawBlock(placed.firstBlock + 1);
    WriteSecondLevelBitmap(second, fileDesign, placed.firstBlock + 1, plan.dataObject);
  }
  SegmentHeaderLayout header;
  header.blockNo = placed.headerBlock;
  header.dataObject = plan.dataObject;
  header.extents = placed.extents;
  header.continuationBlocks = placed.continuationBlocks;
  header.extentsPerBlock = plan.extentsPerMapBlock;
  image_.putSegmentHeader(header);

  DataBlockLayout data;
  data.dataObject = plan.dataObject;
  data.dataKind = plan.dataKind;
  if (plan.streamDataBlocks) {
    image_.fillDataBlocks(placed.firstDataBlock, plan.dataBlocks, data);
  } else {
    image_.putDataBlocks(placed.firstDataBlock, plan.dataBlocks, data);
  }

  bitmap_.markUsed(fileDesign.blockSize, placed.firstBlock, placed.endBlock);
  writeBitmap();
  nextFree_ = placed.endBlock;
  return placed;
}

}  // namespace oragen

// Validation of a datafile description and the bitmap marking helper.
#include "oragen/datafile_layout.h"

#include <stdexcept>
#include <string>

namespace oragen {

// Only block size, file number and block count are checked; byte order, assm and bigfile accept
// any value. Each failure throws std::invalid_argument with the rejected value appended to the
// message.
void ValidateLayout(const DatafileLayout& design) {
  // A zero code from BlockSizeCode means the size is not one of the five the message lists.
  if (layout::BlockSizeCode(design.blockSize) == 0) {
    throw std::invalid_argument(
        "oragen: block size must be 2048, 4096, 8192, 16384 or 32768, not " +
        std::to_string(design.blockSize));
  }
  if (design.fileNo < 1 || design.fileNo > 1023) {
    throw std::invalid_argument("oragen: file number must be 1..1023, not " +
                                std::to_string(design.fileNo));
  }
  // 0x400000 is 4194304. At least two blocks are needed because the image always puts blocks 0 and
  // 1.
  if (design.blockCount < 2 || design.blockCount > 0x400000) {
    throw std::invalid_argument("oragen: block count must be 2..4194304, not " +
                                std::to_string(design.blockCount));
  }
}

// Works in bitmap units counted from startBlock. With blockSize 8192, a unit of 8, startBlock 4
// and blocks [10, 30): from = 6 / 8 = 0 and to = 25 / 8 = 3, so bits[0] gains 0x0F.
void SpaceBitmapLayout::markUsed(std::uint32_t blockSize, std::uint32_t firstBlock,
                                 std::uint32_t endBlock) {
  const std::uint32_t unit = layout::BlocksPerBitmapUnit(blockSize);
  // Nothing is marked for an empty range, for a range that ends at or before startBlock, or when
  // the block size has no unit size.
  if (unit == 0 || endBlock <= firstBlock || endBlock <= startBlock) return;
  // Blocks before startBlock are clipped, so a range starting earlier begins at unit 0.
  const std::uint32_t from = firstBlock < startBlock ? 0 : (firstBlock - startBlock) / unit;
  const std::uint32_t to = (endBlock - startBlock - 1) / unit;  // last unit touched
  // Grows bits with zero bytes until the byte of the last unit exists. Existing bits are never
  // cleared or shrunk, so marking is cumulative.
  if (bits.size() < to / 8 + 1) bits.resize(to / 8 + 1, 0);
  for (std::uint32_t u = from; u <= to; ++u) {
    bits[u / 8] = static_cast<std::uint8_t>(bits[u / 8] | (1u << (u % 8)));
  }
}

}  // namespace oragen

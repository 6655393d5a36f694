// DatafileImage: sparse block store, on-the-fly block generation and the
// streaming writer.
#include "oragen/datafile_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "oragen/block_images.h"
#include "oragen/checksum.h"

namespace oragen {
namespace {

// Blocks are written in chunks of about this many bytes.
constexpr std::size_t kWriteChunkBytes = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Validates the layout, then writes blocks 0 and 1 through rawBlock, so both start as explicit
// blocks with checksum mode kFix on zeroed bytes that get no common block format first.
DatafileImage::DatafileImage(DatafileLayout design) : design_(design) {
  ValidateLayout(design_);
  BlockWriter header = rawBlock(0);
  WriteHeaderBlock(header, design_);
  BlockWriter fileHeader = rawBlock(1);
  WriteFileHeaderBlock(fileHeader, design_);
}

// Valid block numbers run from 0 to blockCount-1: with 100 blocks, 99 passes and 100 throws.
void DatafileImage::checkBlockNo(std::uint32_t blockNo) const {
  if (blockNo >= design_.blockCount) {
    throw std::out_of_range("oragen: block " + std::to_string(blockNo) + " is past the " +
                            std::to_string(design_.blockCount) + " blocks of file " +
                            std::to_string(design_.fileNo));
  }
}

// Putting a block that already exists replaces it with blockSize zero bytes and resets its mode to
// kFix, so nothing of the earlier put survives, including a breakChecksum or keepChecksum.
DatafileImage::StoredBlock& DatafileImage::newBlock(std::uint32_t blockNo) {
  checkBlockNo(blockNo);
  StoredBlock& stored = blocks_[blockNo];
  stored.bytes.assign(design_.blockSize, 0);
  stored.checksum = ChecksumMode::kFix;
  return stored;
}

// Finds only explicitly put blocks; a block that exists only through a fill range throws here, so
// editBlock, breakChecksum and keepChecksum work on put blocks alone.
DatafileImage::StoredBlock& DatafileImage::storedBlock(std::uint32_t blockNo) {
  auto it = blocks_.find(blockNo);
  if (it == blocks_.end()) {
    throw std::out_of_range("oragen: block " + std::to_string(blockNo) + " was not put");
  }
  return it->second;
}

BlockWriter DatafileImage::formatBlock(std::uint32_t blockNo, std::uint8_t type) {
  BlockWriter writer(newBlock(blockNo).bytes, design_.endian());
  FormatBlock(writer, design_, blockNo, type);
  return writer;
}

BlockWriter DatafileImage::rawBlock(std::uint32_t blockNo) {
  return BlockWriter(newBlock(blockNo).bytes, design_.endian());
}

BlockWriter DatafileImage::editBlock(std::uint32_t blockNo) {
  return BlockWriter(storedBlock(blockNo).bytes, design_.endian());
}

void DatafileImage::putExtentMapBlock(std::uint32_t blockNo, const ExtentMapBlockLayout& map) {
  BlockWriter writer = rawBlock(blockNo);
  WriteExtentMapBlock(writer, design_, blockNo, map);
}

// The segment header and its continuation blocks form one chain, and the extents are dealt out
// perBlock at a time. With a capacity of 100, extentsPerBlock 0, 250 extents and two continuation
// blocks, the header holds extents 0..99, the first continuation 100..199 and the second 200..249.
// Each block's nextRdba points to the next block in the chain, and the last block takes
// lastNextRdba. With only one continuation block, 250 > 200 and the call throws.
void DatafileImage::putSegmentHeader(const SegmentHeaderLayout& segment) {
  const std::uint32_t capacity = ExtentsPerMapBlock(design_);
  const std::uint32_t perBlock =
      segment.extentsPerBlock == 0 ? capacity : std::min(segment.extentsPerBlock, capacity);
  std::vector<std::uint32_t> chain{segment.blockNo};
  chain.insert(chain.end(), segment.continuationBlocks.begin(), segment.continuationBlocks.end());
  if (segment.extents.size() > std::size_t{perBlock} * chain.size()) {
    throw std::invalid_argument("oragen: " + std::to_string(segment.extents.size()) +
                                " extents need more than the " + std::to_string(chain.size()) +
                                " extent-map blocks given");
  }
  for (std::size_t i = 0; i < chain.size(); ++i) {
    ExtentMapBlockLayout map;
    // Only continuation blocks are set to the extent-map type; the header block keeps the layout's
    // default type.
    if (i > 0) map.type = layout::kTypeExtentMap;
    map.dataObject = segment.dataObject;
    // Clamping from gives surplus blocks at the end of a chain longer than the extents need an
    // empty map instead of iterators past the end.
    const std::size_t from = std::min(segment.extents.size(), i * perBlock);
    const std::size_t to = std::min(segment.extents.size(), from + perBlock);
    map.extents.assign(segment.extents.begin() + static_cast<std::ptrdiff_t>(from),
                       segment.extents.begin() + static_cast<std::ptrdiff_t>(to));
    map.nextRdba = i + 1 < chain.size() ? design_.rdba(chain[i + 1]) : segment.lastNextRdba;
    putExtentMapBlock(chain[i], map);
  }
}

void DatafileImage::putSpaceBitmap(std::uint32_t blockNo, const SpaceBitmapLayout& bitmap) {
  BlockWriter writer = rawBlock(blockNo);
  WriteSpaceBitmap(writer, design_, blockNo, bitmap);
}

void DatafileImage::putFirstLevelBitmap(std::uint32_t blockNo, std::uint32_t dataObject) {
  BlockWriter writer = rawBlock(blockNo);
  WriteFirstLevelBitmap(writer, design_, blockNo, dataObject);
}

void DatafileImage::putDataBlock(std::uint32_t blockNo, const DataBlockLayout& data) {
  BlockWriter writer = rawBlock(blockNo);
  WriteDataBlock(writer, design_, blockNo, data);
}

void DatafileImage::putDataBlocks(std::uint32_t firstBlock, std::uint32_t count,
                                  const DataBlockLayout& data) {
  for (std::uint32_t i = 0; i < count; ++i) putDataBlock(firstBlock + i, data);
}

// A zero count returns without any check. Otherwise both ends are checked now, but the blocks are
// not stored; render generates them when they are read or written.
void DatafileImage::fillRange(std::uint32_t firstBlock, std::uint32_t count, BlockFiller filler) {
  if (count == 0) return;
  checkBlockNo(firstBlock);
  checkBlockNo(firstBlock + count - 1);
  ranges_.push_back({firstBlock, count, std::move(filler)});
}

void DatafileImage::fillDataBlocks(std::uint32_t firstBlock, std::uint32_t count,
                                   const DataBlockLayout& data) {
  // The lambda captures copies of the layout and the block description because it runs later, at
  // render time, after the caller's data may be gone.
  const DatafileLayout design = design_;
  fillRange(firstBlock, count, [design, data](std::uint32_t blockNo, BlockWriter& block) {
    WriteDataBlock(block, design, blockNo, data);
  });
}

// Removes only the explicit block: a fill range that covers blockNo will generate it from then on,
// and without one it renders as zeros.
void DatafileImage::clearBlock(std::uint32_t blockNo) { blocks_.erase(blockNo); }

void DatafileImage::breakChecksum(std::uint32_t blockNo) {
  storedBlock(blockNo).checksum = ChecksumMode::kBreak;
}

void DatafileImage::keepChecksum(std::uint32_t blockNo) {
  storedBlock(blockNo).checksum = ChecksumMode::kKeep;
}

void DatafileImage::setFileSize(std::uint64_t bytes) { fileSize_ = bytes; }

// With fileBytes 81920 and 8192-byte blocks, keepBytes 100 gives a size of 73828, so writeTo stops
// 100 bytes into the last block.
void DatafileImage::shortenLastBlock(std::uint32_t keepBytes) {
  if (keepBytes == 0 || keepBytes >= design_.blockSize) {
    throw std::invalid_argument("oragen: a short last block keeps 1..blockSize-1 bytes");
  }
  setFileSize(design_.fileBytes() - design_.blockSize + keepBytes);
}

std::uint64_t DatafileImage::fileSize() const { return fileSize_.value_or(design_.fileBytes()); }

bool DatafileImage::hasExplicitBlock(std::uint32_t blockNo) const {
  return blocks_.count(blockNo) != 0;
}

// An explicit block wins over any fill range, and among overlapping ranges the one added last wins
// because the search runs in reverse. A generated block always gets kFix, and a filler writes into
// a zeroed buffer. out is assumed to hold exactly blockSize bytes, and render itself does no
// bounds check.
void DatafileImage::render(std::uint32_t blockNo, std::span<std::uint8_t> out) const {
  auto it = blocks_.find(blockNo);
  ChecksumMode mode = ChecksumMode::kFix;
  if (it != blocks_.end()) {
    std::copy(it->second.bytes.begin(), it->second.bytes.end(), out.begin());
    mode = it->second.checksum;
  } else {
    std::fill(out.begin(), out.end(), 0);
    for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
      if (blockNo >= range->first && blockNo - range->first < range->count) {
        BlockWriter writer(out, design_.endian());
        range->filler(blockNo, writer);
        break;
      }
    }
  }
  // The checksum of an all-zero block is 0, so fixing it keeps it unformatted.
  if (mode == ChecksumMode::kFix) FixChecksum(out);
  if (mode == ChecksumMode::kBreak) BreakChecksum(out);
}

std::vector<std::uint8_t> DatafileImage::block(std::uint32_t blockNo) const {
  // The bounds check lives here because render has none.
  checkBlockNo(blockNo);
  std::vector<std::uint8_t> bytes(design_.blockSize);
  render(blockNo, bytes);
  return bytes;
}

// Streams the file one chunk of blocks at a time, so blocks from fill ranges are never all held in
// memory at once.
void DatafileImage::writeTo(const std::string& path) const {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw std::runtime_error("oragen: cannot create " + path + ": " + std::strerror(errno));
  }
  const std::size_t blockSize = design_.blockSize;
  // With 8192-byte blocks a chunk holds 128 blocks; a block size above 1 MiB still gives one block
  // per chunk.
  const std::size_t perChunk = std::max<std::size_t>(1, kWriteChunkBytes / blockSize);
  std::vector<std::uint8_t> chunk(perChunk * blockSize);
  const std::uint64_t total = fileSize();
  std::uint64_t written = 0;

  auto put = [&](std::size_t bytes) {
    if (std::fwrite(chunk.data(), 1, bytes, file.get()) != bytes) {
      throw std::runtime_error("oragen: cannot write " + path + ": " + std::strerror(errno));
    }
    written += bytes;
  };

  // The loop also stops once written reaches total, so blocks past a shortened size are never
  // rendered, and the last put is cut to total - written.
  for (std::uint32_t first = 0; first < design_.blockCount && written < total;
       first += static_cast<std::uint32_t>(perChunk)) {
    const std::size_t count = std::min<std::size_t>(perChunk, design_.blockCount - first);
    for (std::size_t i = 0; i < count; ++i) {
      render(first + static_cast<std::uint32_t>(i),
             std::span<std::uint8_t>(chunk).subspan(i * blockSize, blockSize));
    }
    put(static_cast<std::size_t>(std::min<std::uint64_t>(count * blockSize, total - written)));
  }
  // A file size past the last block is padded with zeros.
  std::fill(chunk.begin(), chunk.end(), 0);
  // Pads with zeros from the last block out to a file size set larger than the blocks.
  while (written < total) {
    put(static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), total - written)));
  }
  // Checking fflush turns errors from buffered writes into exceptions, since FileCloser ignores
  // what fclose returns.
  if (std::fflush(file.get()) != 0) {
    throw std::runtime_error("oragen: cannot write " + path + ": " + std::strerror(errno));
  }
}

}  // namespace oragen

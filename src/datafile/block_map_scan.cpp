/*
 * Reads a datafile in chunks and records, for each whole block, its type, data kind, and the raw
 * stored RDBA and data-object bytes in the file's block map, which BlockMapEntryMatches later
 * filters. During the same pass, type-30 blocks in the bitmap range can write the used flags of
 * any map entry through ReadSpaceBitmap. FillEntry leaves used alone, so flags a bitmap set for
 * later blocks survive when those blocks are filled. Every block's address feeds a FileNumberVote
 * that sets the file number and bigfile flag once the loop ends.
 */
#include "datafile/block_map_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "datafile/block_checks.h"
#include "datafile/block_format.h"
#include "datafile/byte_reader.h"

namespace kestrel {
namespace {

// Blocks are read in chunks of about this many bytes: one pread per chunk
// keeps the scan close to the speed of a plain sequential read.
constexpr std::size_t kScanChunkBytes = 1 << 20;

void FillEntry(Trdblockinfo& entry, std::span<const std::uint8_t> block) {
  entry.blockType = block[block::kTypeOffset];
  entry.dataKind = block[block::kDataKindOffset];
  std::copy_n(block.begin() + block::kRdbaOffset, 4, entry.rdba.begin());
  std::copy_n(block.begin() + block::kDataObjectOffset, 4, entry.dataObj.begin());
}

}  // namespace

bool InBitmapRange(const RdbaBytes& stored, ByteOrder order) {
  const std::int32_t blockNo = RdbaBlock(stored, order);
  return blockNo >= static_cast<std::int32_t>(block::kBitmapFirstBlock) &&
         blockNo <= static_cast<std::int32_t>(block::kBitmapLastBlock);
}

std::int32_t ReadSpaceBitmap(std::span<const std::uint8_t> blockImage, Trddatafile& file,
                             std::int32_t blockSize, ByteOrder order) {
  if (blockSize <= 0) return 1;
  ByteView view(blockImage, order);
  const auto start = view.u32(block::kBitmapStartOffset);
  if (!start) return 1;
  // Blocks per bitmap bit, rounded: 8192-byte blocks give 8 and 2048-byte blocks give 32.
  const std::int64_t unit = (block::kBitmapUnitBytes + blockSize / 2) / blockSize;
  const std::int64_t last = file.blockCount - 1;
  // A start past the file's last block applies nothing but still counts as success.
  if (static_cast<std::int64_t>(*start) > last) return 0;

  const std::int64_t mapSize = static_cast<std::int64_t>(file.blockMap.size());
  for (std::size_t k = 0; k < block::kBitmapBytes; ++k) {
    const auto bits = view.u8(block::kBitmapBitsOffset + k);
    if (!bits) return 0;  // the bitmap runs past the block: stop at its end
    for (int b = 0; b < 8; ++b) {
      // Bit b of byte k is bit 8k+b. With start 128 and unit 8, byte 1 bit 2 is bit 10, covering
      // blocks 208..215.
      const std::int64_t first = static_cast<std::int64_t>(8 * k + b) * unit + *start;
      if (first > last) return 0;
      const std::uint8_t used = (*bits >> b) & 1;
      // The run is clipped to the map, so the last bit may cover fewer than unit blocks.
      const std::int64_t end = std::min(first + unit, mapSize);
      for (std::int64_t n = first; n < end; ++n) file.blockMap[n].used = used;
    }
  }
  return 0;
}

DatafileNotes ScanBlockMap(DatafileSet& set, std::size_t fileIndex, bool isSystem,
                           const ScanOptions& options, const ScanEvents& events) {
  DatafileNotes notes;
  if (fileIndex >= set.dataFiles.size() || set.blockSize <= 0) return notes;
  Trddatafile& file = set.dataFiles[fileIndex];
  if (!isSystem) {
    // A user file's size decides its block count, while the SYSTEM file keeps the count already
    // set on it.
    file.blockCount = BlockCountFor(file.stream.size(), set.blockSize);
    file.assm = 0;
  }
  file.blockMap.assign(static_cast<std::size_t>(std::max<std::int64_t>(file.blockCount, 0)),
                       Trdblockinfo{});
  file.stream.adviseSequential();

  const auto blockSize = static_cast<std::size_t>(set.blockSize);
  // 8192-byte blocks make 128 blocks per read, and a block larger than the chunk still reads one
  // at a time.
  const std::size_t blocksPerChunk = std::max<std::size_t>(1, kScanChunkBytes / blockSize);
  std::vector<std::uint8_t> chunk(blocksPerChunk * blockSize);
  ProgressReporter progress(events.progress);
  const ByteOrder order = set.order();
  FileNumberVote fileNumber;

  for (std::int64_t first = 0; first < file.blockCount;
       first += static_cast<std::int64_t>(blocksPerChunk)) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(blocksPerChunk, file.blockCount - first));
    std::span<std::uint8_t> buffer(chunk.data(), wanted * blockSize);
    std::size_t arrived = file.stream.readAt(first * set.blockSize, buffer);
    // A short read is taken as a read error only when the whole chunk lies inside the file's size.
    // Then each block is read again on its own, so one bad spot costs only its own block.
    // Otherwise the short read is the file's end.
    const bool perBlock = arrived < buffer.size() &&
                          (first + static_cast<std::int64_t>(wanted)) * set.blockSize <=
                              file.stream.size();  // a read error inside the file

    for (std::size_t i = 0; i < wanted; ++i) {
      const std::int64_t n = first + static_cast<std::int64_t>(i);
      std::span<std::uint8_t> image = buffer.subspan(i * blockSize, blockSize);
      // A block left partly read is skipped, and its entry keeps the fresh default from the assign
      // above.
      const bool whole = perBlock ? ReadBlock(set, fileIndex, n, image) == blockSize
                                  : (i + 1) * blockSize <= arrived;
      if (whole) {
        const std::uint8_t type = image[block::kTypeOffset];
        if (isSystem && type == block::kTypeFirstLevelBitmap && BlockChecksumOk(image)) {
          file.assm = 1;
        }
        Trdblockinfo& entry = file.blockMap[static_cast<std::size_t>(n)];
        FillEntry(entry, image);
        // Block 1 carries the file number itself; the other blocks' addresses only vote.
        if (n == 1) {
          fileNumber.blockOne(RdbaValue(entry.rdba, order));
        } else {
          fileNumber.block(n, RdbaValue(entry.rdba, order));
        }
        if (options.markUsedFromBitmaps && type == block::kTypeFileSpaceBitmap &&
            InBitmapRange(entry.rdba, order)) {
          if (ReadSpaceBitmap(image, file, set.blockSize, order) == 1 && events.bitmapFailed) {
            events.bitmapFailed();
          }
        }
      }
      // The reporter drops repeated percentages, so calling it for every block stays cheap.
      progress.update(n + 1, file.blockCount);
    }
  }
  file.fileNo = fileNumber.fileNo();
  file.bigfile = fileNumber.bigfile();
  if (auto note = fileNumber.note(file.stream.path())) notes.push_back(std::move(*note));
  return notes;
}

bool BlockMapEntryMatches(const Trdblockinfo& entry, const std::array<std::uint8_t, 4>& dataObj,
                          std::uint8_t dataKind, bool onlyUsed) {
  // The data-object bytes are compared exactly as stored, so the caller's bytes must be in the
  // files' byte order.
  return entry.blockType == block::kTypeData && entry.dataKind == dataKind &&
         entry.dataObj == dataObj && (!onlyUsed || entry.used == 1);
}

}  // namespace kestrel

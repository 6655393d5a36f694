// One synthetic datafile, held sparsely: blocks put explicitly, ranges made on
// the fly while writing, all-zero (unformatted) blocks elsewhere. writeTo
// streams the file, so a multi-GiB image never has to fit in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "oragen/block_writer.h"
#include "oragen/datafile_layout.h"

namespace oragen {

class DatafileImage {
 public:
  // Fills a zeroed block image for block blockNo. A filler that leaves the
  // block all zero leaves it unformatted.
  using BlockFiller = std::function<void(std::uint32_t blockNo, BlockWriter& block)>;

  // Validates the layout (std::invalid_argument) and puts blocks 0 and 1.
  explicit DatafileImage(DatafileLayout design);

  const DatafileLayout& design() const { return design_; }
  std::uint32_t rdba(std::uint32_t blockNo) const { return design_.rdba(blockNo); }

  // Stores a freshly formatted block of the given type and returns a writer
  // on it for the body. The writer stays valid until that block is put again.
  BlockWriter formatBlock(std::uint32_t blockNo, std::uint8_t type);
  // Stores an all-zero block with no header, for images made entirely by hand.
  BlockWriter rawBlock(std::uint32_t blockNo);
  // A writer on a block already put (std::out_of_range when there is none).
  BlockWriter editBlock(std::uint32_t blockNo);

  void putExtentMapBlock(std::uint32_t blockNo, const ExtentMapBlockLayout& map);
  // Writes the header and its continuation blocks, extentsPerBlock (or as
  // many as fit) to a block, chained in order; the last block's next-map
  // RDBA is lastNextRdba. Throws when the extents need more blocks than given.
  void putSegmentHeader(const SegmentHeaderLayout& segment);
  void putSpaceBitmap(std::uint32_t blockNo, const SpaceBitmapLayout& bitmap);
  void putFirstLevelBitmap(std::uint32_t blockNo, std::uint32_t dataObject);
  void putDataBlock(std::uint32_t blockNo, const DataBlockLayout& data);
  void putDataBlocks(std::uint32_t firstBlock, std::uint32_t count, const DataBlockLayout& data);
  // Blocks [firstBlock, firstBlock + count) not put explicitly are made by
  // filler while the file is written. Later ranges win over earlier ones.
  void fillRange(std::uint32_t firstBlock, std::uint32_t count, BlockFiller filler);
  // Type-6 blocks of one data object over a range, generated on the fly.
  void fillDataBlocks(std::uint32_t firstBlock, std::uint32_t count, const DataBlockLayout& data);
  // Forgets an explicitly put block (it becomes generated or unformatted).
  void clearBlock(std::uint32_t blockNo);

  // Damage. The checksum of every block is recomputed on output unless the
  // block is marked with one of these.
  void breakChecksum(std::uint32_t blockNo);  // store a wrong checksum
  void keepChecksum(std::uint32_t blockNo);   // keep bytes 16-17 as written
  // The file on disk ends after this many bytes (cut short, or padded with
  // zeros past the last block).
  void setFileSize(std::uint64_t bytes);
  // The last block keeps only keepBytes of its bytes (0 < keepBytes < blockSize).
  void shortenLastBlock(std::uint32_t keepBytes);
  std::uint64_t fileSize() const;

  bool hasExplicitBlock(std::uint32_t blockNo) const;
  // The final bytes of one block, as writeTo would write them.
  std::vector<std::uint8_t> block(std::uint32_t blockNo) const;
  // Writes the whole file (std::runtime_error when it cannot).
  void writeTo(const std::string& path) const;

 private:
  enum class ChecksumMode { kFix, kBreak, kKeep };
  struct StoredBlock {
    std::vector<std::uint8_t> bytes;
    ChecksumMode checksum = ChecksumMode::kFix;
  };
  struct FillRange {
    std::uint32_t first;
    std::uint32_t count;
    BlockFiller filler;
  };

  void checkBlockNo(std::uint32_t blockNo) const;
  StoredBlock& newBlock(std::uint32_t blockNo);
  StoredBlock& storedBlock(std::uint32_t blockNo);
  // Renders block blockNo into out (blockSize bytes), checksum applied.
  void render(std::uint32_t blockNo, std::span<std::uint8_t> out) const;

  DatafileLayout design_;
  std::map<std::uint32_t, StoredBlock> blocks_;
  std::vector<FillRange> ranges_;
  std::optional<std::uint64_t> fileSize_;
};

}  // namespace oragen

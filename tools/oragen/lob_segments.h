// A LOB column's segment as the builder lays it out (docs/format/lobs.md):
// which values leave the row, which blocks of the segment each one takes,
// the locator each row holds, and the LOB index entries of a BasicFile
// column. Block addresses depend on where the segment is placed, so the
// locators and entries are made from the segment's place once it is known
// (with placeholders, of the same size, while segments are measured).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "oragen/database_model.h"
#include "oragen/datafile_image.h"

namespace oragen {

class LobSegmentPlan {
 public:
  // The cells of column (a position in the stored rows) of rows; lob ids are
  // taken from nextLobId on. typeNo says CLOB (112) or BLOB (113).
  LobSegmentPlan(const LobColumnDef& def, std::int32_t typeNo, std::uint32_t blockSize,
                 const std::vector<RowValues>& rows, std::size_t column, std::uint64_t& nextLobId);

  bool secureFile() const { return def_.secureFile; }
  std::uint32_t chunkBlocks() const { return def_.chunkBlocks; }
  // LOB$ PROPERTY: 0x02 storage in row, 0x800 SecureFile.
  std::int32_t property() const;
  // Data blocks the out-of-row values take.
  std::uint32_t dataBlocks() const { return dataBlocks_; }
  // Leaf blocks of the LOB index (BasicFile; at least 1).
  std::uint32_t indexBlocks() const;

  // The locator of row row's cell (a NULL stays NULL), for a segment whose
  // data blocks start at firstDataBlock of file fileNo.
  ColumnValue locator(std::size_t row, std::uint32_t fileNo, std::uint32_t firstDataBlock) const;
  // The data blocks into image, from firstDataBlock; returns blocks written.
  std::uint32_t writeData(DatafileImage& image, std::uint32_t firstDataBlock,
                          std::uint32_t dataObject) const;
  // The LOB index leaf blocks from firstBlock, naming chunks of a segment
  // whose data starts at lobFirstDataBlock of fileNo; returns blocks written.
  std::uint32_t writeIndex(DatafileImage& image, std::uint32_t firstBlock, std::uint32_t dataObject,
                           std::uint32_t fileNo, std::uint32_t lobFirstDataBlock) const;

 private:
  struct Value {
    std::size_t row = 0;
    bool outOfRow = false;
    std::uint64_t lobId = 0;
    ValueBytes data;
    std::uint32_t firstBlock = 0;  // in the segment's data blocks
    std::uint32_t blocks = 0;      // blocks holding data
  };
  std::vector<std::uint32_t> chunkAddresses(const Value& value, std::uint32_t fileNo,
                                            std::uint32_t firstDataBlock) const;

  LobColumnDef def_;
  bool clob_ = true;
  std::uint32_t blockSize_ = 8192;
  std::size_t capacity_ = 0;
  std::vector<Value> values_;  // non-NULL cells, by row
  std::uint32_t dataBlocks_ = 0;
};

}  // namespace oragen

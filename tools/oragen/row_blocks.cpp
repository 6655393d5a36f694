// Row-carrying data blocks: header fields, table and row directories, and rows
// placed from the end of the block towards the directory.
#include "oragen/row_blocks.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "oragen/block_images.h"
#include "oragen/checksum.h"

namespace oragen {
namespace {

using layout::kLeafDirectory;
using layout::kLeafFreeBegin;
using layout::kLeafFreeEnd;
using layout::kLeafKeyCount;
using layout::kLeafRowCount;
using layout::kMinFreeBytes;
using layout::kTableDirectory;
using layout::kTableEntryBytes;

using EncodedRows = std::vector<std::vector<std::uint8_t>>;

// Writes the rows from the block's end (before the tail) backwards and their
// offsets, relative to K, into the row directory. Returns the lowest row
// offset (the end of the free space).
std::size_t PlaceRows(BlockWriter& block, const EncodedRows& rows,
                      const std::vector<std::size_t>& tableOfRow, RowBlockLayout& layout) {
  // The row directory grows by 2 bytes per slot, and kMinFreeBytes more must stay free, so no row
  // may start below this point.
  const std::size_t directoryEnd = layout.rowDirectory + 2 * rows.size() + kMinFreeBytes;
  std::size_t top = block.size() - layout::kTailBytes;
  for (std::size_t slot = 0; slot < rows.size(); ++slot) {
    const auto& row = rows[slot];
    // The first test keeps top - row.size() from wrapping around. Because the check runs per slot,
    // the error names the first slot that fails to fit.
    if (row.size() > top || top - row.size() < directoryEnd) {
      throw std::length_error("oragen: " + std::to_string(rows.size()) +
                              " rows do not fit a block of " + std::to_string(block.size()) +
                              " bytes (slot " + std::to_string(slot) + ")");
    }
    top -= row.size();
    block.bytes(top, row);
    // Slot offsets are relative to the data header; with the header at 100 and a row at 8000, the
    // slot holds 7900.
    block.u16(layout.slotAt(slot), static_cast<std::uint16_t>(top - layout.dataHeader));
    // The table, slot, byte offset and length of each placed row are recorded so callers can
    // locate rows without parsing the block.
    layout.rows.push_back({tableOfRow[slot], slot, top, row.size()});
  }
  return top;
}

void FormatDataBlock(BlockWriter& block, const DatafileLayout& design, std::uint32_t blockNo,
                     std::uint8_t dataKind, std::uint32_t dataObject, std::uint16_t itlCount) {
  DataBlockLayout data;
  data.dataObject = dataObject;
  data.dataKind = dataKind;
  data.itlCount = itlCount;
  data.emptyTableHeader = false;
  WriteDataBlock(block, design, blockNo, data);
}

// Builds a block in a zeroed, block-sized buffer. FixChecksum runs after write returns, so the
// checksum covers every field the callback set.
std::vector<std::uint8_t> Render(const DatafileLayout& design,
                                 const std::function<void(BlockWriter&)>& write) {
  std::vector<std::uint8_t> bytes(design.blockSize, 0);
  BlockWriter block(bytes, design.endian());
  write(block);
  FixChecksum(bytes);
  return bytes;
}

}  // namespace

RowBlockLayout WriteHeapBlock(BlockWriter& block, const DatafileLayout& design,
                              std::uint32_t blockNo, const HeapBlockLayout& heap) {
  // The table count is stored in one byte (see 589), which is why 1 to 255 tables are allowed.
  if (heap.tables.empty() || heap.tables.size() > 255) {
    throw std::invalid_argument("oragen: a data block holds 1 to 255 tables");
  }
  FormatDataBlock(block, design, blockNo, layout::kDataKindTable, heap.dataObject, heap.itlCount);
  RowBlockLayout layout;
  layout.dataHeader = DataHeaderOffset(design, heap.itlCount);
  layout.tableDirectory = layout.dataHeader + kTableDirectory;
  // The row directory starts right after the table directory, which has kTableEntryBytes per
  // table.
  layout.rowDirectory = layout.tableDirectory + kTableEntryBytes * heap.tables.size();

  EncodedRows rows;
  std::vector<std::size_t> tableOfRow;
  for (std::size_t t = 0; t < heap.tables.size(); ++t) {
    // Each table entry holds the slot index of the table's first row and then its row count;
    // tables of 3 and 2 rows give (0, 3) and (3, 2). Rows are queued in table order, so each
    // table's slots are contiguous.
    block.u16(layout.tableDirectory + kTableEntryBytes * t,
              static_cast<std::uint16_t>(rows.size()));
    block.u16(layout.tableDirectory + kTableEntryBytes * t + 2,
              static_cast<std::uint16_t>(heap.tables[t].size()));
    for (const RowLayout& row : heap.tables[t]) {
      rows.push_back(EncodeRowPiece(row, design.endian()));
      tableOfRow.push_back(t);
    }
  }
  const std::size_t top = PlaceRows(block, rows, tableOfRow, layout);

  const std::size_t k = layout.dataHeader;
  // The free space runs from the end of the row directory to the lowest row, with both ends stored
  // relative to the data header.
  const auto freeBegin = static_cast<std::uint16_t>(layout.slotAt(rows.size()) - k);
  const auto freeEnd = static_cast<std::uint16_t>(top - k);
  WriteTableDataCounts(block, k, static_cast<std::uint8_t>(heap.tables.size()), rows.size(),
                       freeBegin, freeEnd);
  return layout;
}

RowBlockLayout WriteIotLeafBlock(BlockWriter& block, const DatafileLayout& design,
                                 std::uint32_t blockNo, const IotLeafLayout& leaf) {
  // Every leaf row is placed as table 0, and the counts go at the leaf header offsets instead of
  // through a table directory.
  FormatDataBlock(block, design, blockNo, layout::kDataKindIndex, leaf.dataObject, leaf.itlCount);
  RowBlockLayout layout;
  layout.dataHeader = DataHeaderOffset(design, leaf.itlCount);
  layout.rowDirectory = layout.dataHeader + kLeafDirectory;

  EncodedRows rows;
  for (const IotRowLayout& row : leaf.rows) rows.push_back(EncodeLeafRow(row, design.endian()));
  const std::size_t top = PlaceRows(block, rows, std::vector<std::size_t>(rows.size(), 0), layout);

  const std::size_t k = layout.dataHeader;
  block.u8(k + kLeafKeyCount, leaf.keyCount);
  block.u16(k + kLeafRowCount, static_cast<std::uint16_t>(rows.size()));
  block.u16(k + kLeafFreeBegin, static_cast<std::uint16_t>(layout.slotAt(rows.size()) - k));
  block.u16(k + kLeafFreeEnd, static_cast<std::uint16_t>(top - k));
  return layout;
}

// Takes entries that are already encoded and places their bytes as given, in a leaf block with a
// fixed 2 ITLs.
RowBlockLayout WriteEncodedLeafBlock(BlockWriter& block, const DatafileLayout& design,
                                     std::uint32_t blockNo, std::uint32_t dataObject,
                                     std::uint8_t keyCount,
                                     const std::vector<std::vector<std::uint8_t>>& entries) {
  constexpr std::uint16_t kItlCount = 2;
  FormatDataBlock(block, design, blockNo, layout::kDataKindIndex, dataObject, kItlCount);
  RowBlockLayout layout;
  layout.dataHeader = DataHeaderOffset(design, kItlCount);
  layout.rowDirectory = layout.dataHeader + kLeafDirectory;
  const std::size_t top =
      PlaceRows(block, entries, std::vector<std::size_t>(entries.size(), 0), layout);
  const std::size_t k = layout.dataHeader;
  block.u8(k + kLeafKeyCount, keyCount);
  block.u16(k + kLeafRowCount, static_cast<std::uint16_t>(entries.size()));
  block.u16(k + kLeafFreeBegin, static_cast<std::uint16_t>(layout.slotAt(entries.size()) - k));
  block.u16(k + kLeafFreeEnd, static_cast<std::uint16_t>(top - k));
  return layout;
}

RowBlockLayout PutHeapBlock(DatafileImage& image, std::uint32_t blockNo,
                            const HeapBlockLayout& heap) {
  // Writes in place into the image's block, with the same layout as the Render path but no
  // FixChecksum call here.
  BlockWriter block = image.rawBlock(blockNo);
  return WriteHeapBlock(block, image.design(), blockNo, heap);
}

RowBlockLayout PutIotLeafBlock(DatafileImage& image, std::uint32_t blockNo,
                               const IotLeafLayout& leaf) {
  BlockWriter block = image.rawBlock(blockNo);
  return WriteIotLeafBlock(block, image.design(), blockNo, leaf);
}

std::vector<std::uint8_t> RenderHeapBlock(const DatafileLayout& design, std::uint32_t blockNo,
                                          const HeapBlockLayout& heap, RowBlockLayout* layout) {
  return Render(design, [&](BlockWriter& block) {
    RowBlockLayout placed = WriteHeapBlock(block, design, blockNo, heap);
    if (layout) *layout = std::move(placed);
  });
}

std::vector<std::uint8_t> RenderIotLeafBlock(const DatafileLayout& design, std::uint32_t blockNo,
                                             const IotLeafLayout& leaf, RowBlockLayout* layout) {
  return Render(design, [&](BlockWriter& block) {
    RowBlockLayout placed = WriteIotLeafBlock(block, design, blockNo, leaf);
    if (layout) *layout = std::move(placed);
  });
}

// Gives the bytes left for rows and their 2-byte slots in a single-table block: from the end of
// one table entry to the tail, less kMinFreeBytes. It returns 0 when the header leaves nothing.
std::size_t HeapRowRoom(const DatafileLayout& design, std::uint16_t itlCount) {
  const std::size_t directory =
      DataHeaderOffset(design, itlCount) + kTableDirectory + kTableEntryBytes;
  const std::size_t end = design.blockSize - layout::kTailBytes;
  return end > directory + kMinFreeBytes ? end - directory - kMinFreeBytes : 0;
}

// Packs rows greedily. starts[b] is the first row of block b, and the last element is rowCount.
// With room 100 and row costs of 40, 40 and 40, starts is {0, 2, 3}; rowCount 0 gives {0, 0}. Rows
// are encoded here and again when the blocks are filled, so makeRow must return the same row both
// times for the packing to hold.
std::vector<std::uint64_t> PackTableRows(const DatafileLayout& design, const TableFill& fill) {
  const std::size_t room = HeapRowRoom(design, fill.itlCount);
  std::vector<std::uint64_t> starts(1, 0);
  std::size_t used = 0;
  for (std::uint64_t rowNo = 0; rowNo < fill.rowCount; ++rowNo) {
    // A row's cost is its encoded size plus its 2-byte directory slot, which is the same sum
    // PlaceRows checks against.
    const std::size_t cost = EncodeRowPiece(fill.makeRow(rowNo), design.endian()).size() + 2;
    if (cost > room) {
      throw std::length_error("oragen: row " + std::to_string(rowNo) +
                              " does not fit an empty block");
    }
    if (used + cost > room) {
      starts.push_back(rowNo);
      used = 0;
    }
    used += cost;
  }
  starts.push_back(fill.rowCount);
  return starts;
}

std::uint32_t FillTableBlocks(DatafileImage& image, std::uint32_t firstBlock,
                              const TableFill& fill) {
  return FillTableBlocks(image, firstBlock, fill, PackTableRows(image.design(), fill));
}

std::uint32_t FillTableBlocks(DatafileImage& image, std::uint32_t firstBlock, const TableFill& fill,
                              std::vector<std::uint64_t> starts) {
  const DatafileLayout design = image.design();
  // rowCount 0 means no blocks, whatever starts holds.
  const auto blocks = static_cast<std::uint32_t>(fill.rowCount == 0 ? 0 : starts.size() - 1);
  if (blocks == 0) return 0;
  // The sum is taken in 64 bits so a firstBlock near the 32-bit limit cannot wrap past the check.
  if (std::uint64_t{firstBlock} + blocks > design.blockCount) {
    throw std::length_error("oragen: the table needs " + std::to_string(blocks) +
                            " blocks from block " + std::to_string(firstBlock) + ", the file has " +
                            std::to_string(design.blockCount));
  }
  // The callback captures design and fill by value and holds the starts through a shared pointer,
  // so it refers to nothing in this frame.
  auto shared = std::make_shared<const std::vector<std::uint64_t>>(std::move(starts));
  image.fillRange(firstBlock, blocks,
                  [design, fill, shared, firstBlock](std::uint32_t blockNo, BlockWriter& block) {
                    const std::size_t b = blockNo - firstBlock;
                    HeapBlockLayout heap;
                    heap.dataObject = fill.dataObject;
                    heap.itlCount = fill.itlCount;
                    // Block b holds rows starts[b] through starts[b + 1] - 1, each rebuilt through
                    // makeRow rather than kept from the packing pass.
                    for (std::uint64_t rowNo = (*shared)[b]; rowNo < (*shared)[b + 1]; ++rowNo) {
                      heap.tables[0].push_back(fill.makeRow(rowNo));
                    }
                    WriteHeapBlock(block, design, blockNo, heap);
                  });
  return blocks;
}

}  // namespace oragen

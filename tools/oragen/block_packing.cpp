// Greedy block packing for cluster, leaf and heap segments.
#include "oragen/block_packing.h"

#include <stdexcept>
#include <string>

#include "oragen/block_images.h"

namespace oragen {
namespace {

// Every row directory slot takes two bytes, so each row's cost below is its encoded size plus
// this.
constexpr std::size_t kSlotBytes = 2;
using layout::kLeafDirectory;
using layout::kMinFreeBytes;
using layout::kTableEntryBytes;
// A member row stores its key row's slot in one byte (keySlot_ is a uint8_t), so once table 0 of a
// block holds 255 key rows, the next new key starts a new block.
constexpr std::size_t kMaxKeyRows = 255;  // a member names its key row in one byte

// Bytes left for leaf rows and their slots: the block size less the 4-byte tail, less everything
// up to the leaf directory (the data header offset for this ITL count plus 36), less the
// kMinFreeBytes gap.
std::size_t LeafRoom(const DatafileLayout& design, std::uint16_t itlCount) {
  const std::size_t directory = DataHeaderOffset(design, itlCount) + kLeafDirectory;
  return design.blockSize - layout::kTailBytes - directory - kMinFreeBytes;
}

}  // namespace

ClusterBlockPacker::ClusterBlockPacker(const DatafileLayout& design, std::uint32_t dataObject,
                                       std::size_t tableCount, Emit emit)
    : design_(design), emit_(std::move(emit)) {
  // Table 0 holds only key rows, so a cluster needs at least one member table after it.
  if (tableCount < 2) throw std::invalid_argument("oragen: a cluster has key rows and a table");
  current_.dataObject = dataObject;
  current_.tables.assign(tableCount, {});
  // Each table past the first takes one more 4-byte table directory entry out of the heap row
  // room, so three tables give up 8 bytes.
  room_ = HeapRowRoom(design, current_.itlCount) - kTableEntryBytes * (tableCount - 1);
}

// Hands a copy of the block to emit_ and clears the rows, used_ and key_, so the next add opens a
// fresh block and writes its key row again. Nothing is emitted for an empty block. blocks_ counts
// the block even without a callback, which lets a first pass only measure.
void ClusterBlockPacker::flush() {
  if (used_ == 0) return;
  HeapBlockLayout full = current_;
  for (auto& table : current_.tables) table.clear();
  used_ = 0;
  key_.reset();
  ++blocks_;
  if (emit_) emit_(std::move(full));
}

void ClusterBlockPacker::add(const std::vector<ColumnValue>& key, std::size_t tableNo,
                             std::vector<ColumnValue> member) {
  if (tableNo == 0 || tableNo >= current_.tables.size()) {
    throw std::invalid_argument("oragen: no cluster table " + std::to_string(tableNo));
  }
  RowLayout row = ClusterRow(0, std::move(member));
  // The member is encoded with key slot 0 here because its real slot is only known once the block
  // is chosen below.
  const std::size_t rowCost = EncodeRowPiece(row, design_.endian()).size() + kSlotBytes;
  const std::size_t keyCost = EncodeRowPiece(KeyRow(key), design_.endian()).size() + kSlotBytes;
  // A fresh block always starts with the key row, so a member and its key row must fit an empty
  // block together, or no block can take them.
  if (rowCost + keyCost > room_) {
    throw std::length_error("oragen: a cluster row of " + std::to_string(rowCost) +
                            " bytes does not fit a block");
  }
  // The key row is charged only when the key differs from the previous row's. After a flush the
  // cost is charged again with the key row, because the new block needs its own.
  const bool newKey = !key_ || *key_ != key;
  std::size_t cost = rowCost + (newKey ? keyCost : 0);
  if (used_ + cost > room_ || (newKey && current_.tables[0].size() == kMaxKeyRows)) {
    flush();
    cost = rowCost + keyCost;
  }
  // key_ was reset by any flush above, so this also repeats the key row in a new block when the
  // key is unchanged.
  if (!key_ || *key_ != key) {
    current_.tables[0].push_back(KeyRow(key));
    // The slot is the key row's index in table 0, whose slots come first in the directory.
    keySlot_ = static_cast<std::uint8_t>(current_.tables[0].size() - 1);
    key_ = key;
  }
  // Key rows are table 0, so their directory slots come first.
  row.clusterKeySlot = keySlot_;
  current_.tables[tableNo].push_back(std::move(row));
  // used_ includes the key row's cost when one was added, keeping later fits exact.
  used_ += cost;
}

void ClusterBlockPacker::finish() { flush(); }

LeafBlockPacker::LeafBlockPacker(const DatafileLayout& design, std::uint32_t dataObject,
                                 std::uint8_t keyCount, Emit emit)
    : design_(design), emit_(std::move(emit)) {
  current_.dataObject = dataObject;
  current_.keyCount = keyCount;
  room_ = LeafRoom(design, current_.itlCount);
}

void LeafBlockPacker::flush() {
  if (current_.rows.empty()) return;
  IotLeafLayout full = current_;
  current_.rows.clear();
  used_ = 0;
  ++blocks_;
  if (emit_) emit_(std::move(full));
}

void LeafBlockPacker::add(IotRowLayout row) {
  // Same greedy rule as the cluster packer without key rows: a row too large for an empty block
  // throws, and a row that overflows the current block flushes it first.
  const std::size_t cost = EncodeLeafRow(row, design_.endian()).size() + kSlotBytes;
  if (cost > room_) throw std::length_error("oragen: a leaf row does not fit a block");
  if (used_ + cost > room_) flush();
  current_.rows.push_back(std::move(row));
  used_ += cost;
}

void LeafBlockPacker::finish() { flush(); }

// Runs the packing greedily without storing rows. With room 100 and costs 60, 30, 20, the first
// block takes 60 and 30 (90), and 20 would make 110, so a second block opens and the result is 2.
// Zero rows give 0.
std::uint32_t CountHeapBlocks(const DatafileLayout& design, const TableFill& fill) {
  const std::size_t room = HeapRowRoom(design, fill.itlCount);
  std::uint32_t blocks = 0;
  std::size_t used = 0;
  for (std::uint64_t rowNo = 0; rowNo < fill.rowCount; ++rowNo) {
    const std::size_t cost =
        EncodeRowPiece(fill.makeRow(rowNo), design.endian()).size() + kSlotBytes;
    if (cost > room) {
      throw std::length_error("oragen: row " + std::to_string(rowNo) +
                              " does not fit an empty block");
    }
    // blocks == 0 opens the first block for row 0. After that, only an overflow opens another one.
    if (blocks == 0 || used + cost > room) {
      ++blocks;
      used = 0;
    }
    used += cost;
  }
  return blocks;
}

}  // namespace oragen

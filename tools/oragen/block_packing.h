// Packs rows into consecutive blocks the way a segment fills: cluster blocks
// (a key row in table 0 for every key, member rows in their tables), index
// leaf blocks, and the block count a heap table needs. The packers hand each
// finished block to a callback, so the same rows can be measured first and
// written once their blocks are known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "oragen/datafile_layout.h"
#include "oragen/row_blocks.h"

namespace oragen {

class ClusterBlockPacker {
 public:
  using Emit = std::function<void(HeapBlockLayout&& block)>;

  // tableCount counts table 0, the key rows.
  ClusterBlockPacker(const DatafileLayout& design, std::uint32_t dataObject, std::size_t tableCount,
                     Emit emit);

  // Adds a member row of table tableNo (1..tableCount-1) under key. Rows of
  // one key come together; a block that starts in the middle of a key gets
  // its own key row. Throws std::length_error when a row cannot fit a block.
  void add(const std::vector<ColumnValue>& key, std::size_t tableNo,
           std::vector<ColumnValue> member);
  // Emits the last, partly filled block.
  void finish();
  std::uint32_t blocks() const { return blocks_; }

 private:
  void flush();

  DatafileLayout design_;
  std::size_t room_;
  Emit emit_;
  HeapBlockLayout current_;
  std::size_t used_ = 0;
  std::optional<std::vector<ColumnValue>> key_;
  std::uint8_t keySlot_ = 0;
  std::uint32_t blocks_ = 0;
};

class LeafBlockPacker {
 public:
  using Emit = std::function<void(IotLeafLayout&& block)>;

  LeafBlockPacker(const DatafileLayout& design, std::uint32_t dataObject, std::uint8_t keyCount,
                  Emit emit);
  void add(IotRowLayout row);
  void finish();
  std::uint32_t blocks() const { return blocks_; }

 private:
  void flush();

  DatafileLayout design_;
  std::size_t room_;
  Emit emit_;
  IotLeafLayout current_;
  std::size_t used_ = 0;
  std::uint32_t blocks_ = 0;
};

// The blocks FillTableBlocks uses for these rows.
std::uint32_t CountHeapBlocks(const DatafileLayout& design, const TableFill& fill);

}  // namespace oragen

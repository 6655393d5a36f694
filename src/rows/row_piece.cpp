// Row piece headers and the row directory, read through ByteView only.
// Offsets come from 8- and 16-bit fields, so no sum in size_t can overflow.
#include "rows/row_piece.h"

#include <algorithm>

#include "rows/row_values.h"

namespace kestrel {
namespace {

constexpr std::size_t kItlCountLittle = 36;
constexpr std::size_t kItlCountBig = 37;
constexpr std::size_t kItlStartMssm = 44;
constexpr std::size_t kItlStartAssm = 52;
constexpr std::size_t kItlEntryBytes = 24;
constexpr std::size_t kTableCountAt = 1;
constexpr std::size_t kTableDirectoryAt = 14;
constexpr std::size_t kTableEntryBytes = 4;
constexpr std::size_t kAddressBytes = 6;
constexpr std::size_t kKeyRowHeaderBytes = 19;

bool HasNext(std::uint8_t flag) { return !(flag & piece_flag::kLast); }
bool HasHeadAddress(std::uint8_t flag) {
  return (flag & piece_flag::kFirst) && !(flag & piece_flag::kHead);
}

}  // namespace

std::optional<std::size_t> DataHeaderStart(const ByteView& block, bool assm) {
  const auto itc = block.u8(block.order() == ByteOrder::kBig ? kItlCountBig : kItlCountLittle);
  if (!itc) return std::nullopt;
  // With assm set, entries start at 52, else at 44, and each takes 24 bytes: an ASSM block with 3
  // ITL entries gives K = 52 + 3 × 24 = 124.
  return (assm ? kItlStartAssm : kItlStartMssm) + kItlEntryBytes * *itc;
}

std::optional<RowDirectory> ReadRowDirectory(const ByteView& block, bool assm) {
  const auto dataHeader = DataHeaderStart(block, assm);
  if (!dataHeader) return std::nullopt;
  const auto tables = block.u8(*dataHeader + kTableCountAt);
  if (!tables) return std::nullopt;
  RowDirectory directory;
  directory.dataHeader = *dataHeader;
  // The row directory follows the table directory's 4-byte entries: with K = 124 and 2 tables, at
  // = 124 + 14 + 2 × 4 = 146.
  directory.at = *dataHeader + kTableDirectoryAt + kTableEntryBytes * std::size_t{*tables};
  for (std::size_t t = 0; t < *tables; ++t) {
    const std::size_t entry = *dataHeader + kTableDirectoryAt + kTableEntryBytes * t;
    const auto first = block.u16(entry);
    const auto count = block.u16(entry + 2);
    if (!first || !count) return std::nullopt;
    // The slot count is the largest first slot plus count, not the sum: tables at (0, 5) and (5,
    // 3) give 8 slots.
    directory.slots = std::max(directory.slots, std::size_t{*first} + *count);
  }
  return directory;
}

std::optional<std::size_t> PieceOffset(const ByteView& block, const RowDirectory& directory,
                                       std::size_t slot) {
  if (slot >= directory.slots) return std::nullopt;
  const auto offset = block.u16(directory.at + 2 * slot);
  if (!offset) return std::nullopt;
  // Slot values are offsets from K. An offset of 0 gives K itself, which the check below rejects.
  const std::size_t row = directory.dataHeader + *offset;
  // A piece must begin at least two bytes past the slot array's end and start inside the block.
  if (row <= directory.at + 2 * directory.slots + 1 || row >= block.size()) return std::nullopt;
  return row;
}

// Flag, lock and cc take 3 bytes. For example, flag 0x2C (H, F, L) gives 3 bytes, while 0x28 (H,
// F, no L) gives 9 for the nrid.
std::size_t PieceHeaderBytes(std::uint8_t flag) {
  return 3 + ((flag & piece_flag::kClusterMember) ? 1 : 0) + (HasNext(flag) ? kAddressBytes : 0) +
         (HasHeadAddress(flag) ? kAddressBytes : 0);
}

namespace {

// An nrid or hrid at offset at. Addresses are row data: high byte first
// whatever the file's order.
std::optional<RowPieceAddress> ReadRowAddress(const ByteView& block, std::size_t at) {
  // A second view over the same bytes reads the address high byte first, whatever order the block
  // view uses.
  const ByteView address(block.span(), ByteOrder::kBig);
  const auto rdba = address.u32(at);
  const auto slot = address.u16(at + 4);
  if (!rdba || !slot) return std::nullopt;
  return RowPieceAddress{*rdba, *slot};
}

}  // namespace

std::optional<PieceHeader> ReadPieceHeader(const ByteView& block, std::size_t row) {
  const auto flag = block.u8(row);
  const auto cc = block.u8(row + 2);
  if (!flag || !cc) return std::nullopt;
  PieceHeader header;
  header.flag = *flag;
  header.columnCount = *cc;
  if (*flag & piece_flag::kClusterKey) {
    header.columnsAt = row + kKeyRowHeaderBytes;
    // A key row's columns follow its fixed 19-byte header, so no nrid or hrid is read. The header
    // must fit whole.
    return block.has(row, kKeyRowHeaderBytes) ? std::optional(header) : std::nullopt;
  }
  // A cluster member has one byte more before its addresses.
  std::size_t at = row + 3 + ((*flag & piece_flag::kClusterMember) ? 1 : 0);
  if (HasNext(*flag)) {
    header.next = ReadRowAddress(block, at);
    if (!header.next) return std::nullopt;
    at += kAddressBytes;
  }
  if (HasHeadAddress(*flag)) {
    header.head = ReadRowAddress(block, at);
    if (!header.head) return std::nullopt;
    at += kAddressBytes;
  }
  // The address reads are already bounded. This check lets `at` equal the block size, leaving
  // columnsAt at the block's end.
  if (at > block.size()) return std::nullopt;
  header.columnsAt = at;
  return header;
}

std::size_t PieceEnd(const ByteView& block, std::size_t row) {
  const auto header = ReadPieceHeader(block, row);
  // When the header cannot be read, the piece is taken to run to the end of the block.
  if (!header) return block.size();
  std::size_t position = header->columnsAt;
  for (std::size_t i = 0; i < header->columnCount; ++i) {
    const StoredValue value = ReadStoredValue(block, position);
    switch (value.kind) {
      case StoredValueKind::kPastBlock:
        return block.size();
      case StoredValueKind::kNull:
        // A NULL is just its FF prefix.
        position += 1;
        break;
      case StoredValueKind::kValue:
        // The next prefix follows the value's bytes. Taking their offset from the sub-span covers
        // both the 1-byte and the 3-byte length prefix.
        position =
            static_cast<std::size_t>(value.bytes.data() - block.span().data()) + value.bytes.size();
        break;
    }
  }
  return position;
}

}  // namespace kestrel

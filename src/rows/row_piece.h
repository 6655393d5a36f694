// The parts of a table block a row piece is read through: where the data
// header starts, how many row directory slots the tables use, which slot
// holds which piece, and a piece's header up to its first column
// (docs/format/rows.md, docs/format/row-pieces.md). Nothing outside the
// block image is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "datafile/byte_reader.h"

namespace kestrel {

// Row piece flag bits.
namespace piece_flag {
inline constexpr std::uint8_t kContinuesNext = 0x01;      // N: the last column goes on
inline constexpr std::uint8_t kContinuesPrevious = 0x02;  // P: the first column goes on
inline constexpr std::uint8_t kLast = 0x04;
inline constexpr std::uint8_t kFirst = 0x08;
inline constexpr std::uint8_t kDeleted = 0x10;
inline constexpr std::uint8_t kHead = 0x20;
inline constexpr std::uint8_t kClusterMember = 0x40;
inline constexpr std::uint8_t kClusterKey = 0x80;
}  // namespace piece_flag

// The table data header, from its start K (DataHeaderStart).
namespace data_header {
inline constexpr std::size_t kFlagsAt = 0;
inline constexpr std::uint8_t kCompressedFlag = 0x40;  // rows through a symbol table
inline constexpr std::size_t kTableCountAt = 1;
inline constexpr std::size_t kTableDirectoryAt = 14;
inline constexpr std::size_t kTableEntryBytes = 4;  // first slot, slot count
inline constexpr std::size_t kKeyRowHeaderBytes = 19;  // a cluster key row's header
}  // namespace data_header

// An index leaf block's header, from the same K; its row directory follows.
namespace index_leaf {
inline constexpr std::size_t kKeyCountAt = 3;
inline constexpr std::size_t kSlotCountAt = 8;
inline constexpr std::size_t kDirectoryAt = 36;
inline constexpr std::uint8_t kRowMarker = 4;  // the flag byte of a leaf row
}  // namespace index_leaf

// Where another piece of a row lives: relative block address and row
// directory slot, stored high byte first in every datafile.
struct RowPieceAddress {
  std::uint32_t rdba = 0;
  std::uint16_t slot = 0;
  friend bool operator==(const RowPieceAddress&, const RowPieceAddress&) = default;
  friend auto operator<=>(const RowPieceAddress&, const RowPieceAddress&) = default;
};

struct PieceHeader {
  std::uint8_t flag = 0;
  std::uint8_t columnCount = 0;         // cc
  std::size_t columnsAt = 0;            // offset of the first column's length prefix
  std::optional<RowPieceAddress> next;  // nrid: pieces without L
  std::optional<RowPieceAddress> head;  // hrid: a migrated body (F without H)
};

// K, the start of the data header: after the ITL entries, whose count is
// the low-order byte of the 2-byte field at 36 (byte 37 in a big-endian file).
std::optional<std::size_t> DataHeaderStart(const ByteView& block, bool assm);

// The row directory of a table block: where it starts and how many slots its
// tables use together (the largest first slot + count of the table
// directory). nullopt when the data header lies outside the block.
struct RowDirectory {
  std::size_t dataHeader = 0;
  std::size_t at = 0;
  std::size_t slots = 0;
};
std::optional<RowDirectory> ReadRowDirectory(const ByteView& block, bool assm);

// The offset of the piece in slot, or nullopt when the slot is not in the
// directory or points into the directories, at 0 or past the block.
std::optional<std::size_t> PieceOffset(const ByteView& block, const RowDirectory& directory,
                                       std::size_t slot);

// The header of the piece at row: flag, lock, cc, a cluster member's key
// slot, the nrid when L is clear, the hrid when F is set and H clear (a
// cluster key row has its own 19-byte header). nullopt when it does not fit
// in the block.
std::optional<PieceHeader> ReadPieceHeader(const ByteView& block, std::size_t row);

// Bytes before the first column of a piece with this flag (not a key row).
std::size_t PieceHeaderBytes(std::uint8_t flag);

// The offset just past the piece at row (its header and cc columns); the
// block size when any part of it lies outside the block.
std::size_t PieceEnd(const ByteView& block, std::size_t row);

}  // namespace kestrel

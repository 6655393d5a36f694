// Row pieces as Oracle stores them in a data block: the flag byte, lock byte,
// column count, optional cluster key slot, next-piece and head addresses, then
// each column with its length prefix (docs/format/rows.md, row-pieces.md).
// Values are raw byte strings; encoding typed values is the job of the value
// encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "oragen/block_writer.h"

namespace oragen {

using ValueBytes = std::vector<std::uint8_t>;
using ColumnValue = std::optional<ValueBytes>;  // std::nullopt is a NULL

// Row flag bits.
namespace rowflag {
inline constexpr std::uint8_t kContinuesNext = 0x01;      // N
inline constexpr std::uint8_t kContinuesPrevious = 0x02;  // P
inline constexpr std::uint8_t kLast = 0x04;
inline constexpr std::uint8_t kFirst = 0x08;
inline constexpr std::uint8_t kDeleted = 0x10;
inline constexpr std::uint8_t kHead = 0x20;
inline constexpr std::uint8_t kClusterMember = 0x40;
inline constexpr std::uint8_t kClusterKey = 0x80;
inline constexpr std::uint8_t kWholeRow = kHead | kFirst | kLast;  // 0x2C
}  // namespace rowflag

// Where another piece of the row lives: block address and row directory slot,
// stored as 4 + 2 bytes high byte first in every datafile (row-pieces.md).
struct RowAddress {
  std::uint32_t rdba = 0;
  std::uint16_t slot = 0;
};

inline constexpr std::size_t kKeyRowHeaderBytes = 19;
inline constexpr std::uint8_t kLeafRowMarker = 4;

struct RowLayout {
  std::uint8_t flags = rowflag::kWholeRow;
  std::vector<ColumnValue> columns{};
  std::uint8_t lockByte = 0;
  std::uint8_t clusterKeySlot = 0;        // written when flags has kClusterMember
  RowAddress headAddress{};               // written when flags has kFirst but not kHead
  std::optional<RowAddress> nextPiece{};  // a piece that is not the last names the next one
  bool keyRow = false;                    // a cluster key row: 19-byte header, then the key columns
  bool keepTrailingNulls = false;         // store trailing NULLs as FF instead of leaving them out
  bool longPrefixes = false;              // FE and a 2-byte length even for short values
  std::optional<std::uint8_t> storedColumnCount{};  // a cc other than the columns stored (damage)
  // The piece's bytes exactly as given, in place of all the above (a piece
  // quoted from a block dump of a real database).
  std::optional<ValueBytes> raw{};
};

// Tiny value helpers: the bytes as given, and text as single-byte characters.
ValueBytes Raw(std::initializer_list<std::uint8_t> bytes);
ValueBytes Ascii(std::string_view text);
inline ColumnValue Null() { return std::nullopt; }

// The usual row shapes.
RowLayout WholeRow(std::vector<ColumnValue> columns);
RowLayout DeletedRow(std::vector<ColumnValue> columns);                        // flag 0x3C
RowLayout ClusterRow(std::uint8_t keySlot, std::vector<ColumnValue> columns);  // flag 0x6C
RowLayout KeyRow(std::vector<ColumnValue> keyColumns);                         // flag 0xAC
RowLayout MigratedHead(RowAddress movedTo);                               // flag 0x20, no columns
RowLayout MovedPiece(RowAddress head, std::vector<ColumnValue> columns);  // flag 0x0C
// One piece of a row chained over several: the first has the head and first
// bits (0x28), the last only the last bit (0x04), the ones between none.
RowLayout ChainedPiece(bool first, bool last, RowAddress next, std::vector<ColumnValue> columns);

// A row cut into chained pieces as Oracle cuts a row too long for a block:
// each piece holds at most pieceBytes value bytes (and 255 columns); a value
// that does not fit is split, the piece before marked N and the piece after
// P. The first piece is the head (0x28/0x29), the last has L. The pieces'
// next-piece addresses are left for LinkPieces. columns must not be empty.
std::vector<RowLayout> SplitRow(const std::vector<ColumnValue>& columns, std::size_t pieceBytes);
// Points each piece but the last at the next one: places[i] is where piece i
// is put (places.size() == pieces.size()).
void LinkPieces(std::vector<RowLayout>& pieces, const std::vector<RowAddress>& places);

// Appends one column with its length prefix (FF, FE + 2 bytes, or 1 byte).
void AppendColumn(std::vector<std::uint8_t>& out, const ColumnValue& value, bool longPrefix,
                  Endian endian);

// The row piece exactly as it goes into the block.
std::vector<std::uint8_t> EncodeRowPiece(const RowLayout& row, Endian endian);

// An index-organized leaf row: marker, lock, the key columns, then a row piece.
struct IotRowLayout {
  std::vector<ColumnValue> keys{};
  RowLayout piece{};
  std::uint8_t marker = kLeafRowMarker;
};
std::vector<std::uint8_t> EncodeLeafRow(const IotRowLayout& row, Endian endian);

}  // namespace oragen

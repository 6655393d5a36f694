// Encoding of row pieces, cluster key rows and index-organized leaf rows.
#include "oragen/row_pieces.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace oragen {
namespace {

// Prefix byte of a NULL column; no length or value bytes follow it.
constexpr std::uint8_t kNullPrefix = 0xFF;
// Prefix of the long form: a two-byte length in the requested byte order follows, then the value.
constexpr std::uint8_t kLongPrefix = 0xFE;
// Values up to this many bytes get a single length byte. A 250-byte value takes one prefix byte; a
// 251-byte value takes FE plus two length bytes.
constexpr std::size_t kLongestShortValue = 250;  // one-byte prefixes stop well below FE

// The two bytes go in the order given by endian, so the same length is written differently for
// big- and little-endian files.
void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value, Endian endian) {
  std::uint8_t bytes[2];
  BlockWriter(bytes, endian).u16(0, value);
  out.insert(out.end(), bytes, bytes + 2);
}

// Row addresses are row data: high byte first in every datafile.
void AppendAddress(std::vector<std::uint8_t>& out, const RowAddress& address) {
  // The block address goes at offset 0 and the slot at offset 4. Big-endian order is used here
  // whatever endian the rest of the piece uses.
  std::uint8_t bytes[6];
  BlockWriter writer(bytes, Endian::kBig);
  writer.u32(0, address.rdba);
  writer.u16(4, address.slot);
  out.insert(out.end(), bytes, bytes + 6);
}

// The columns that are stored: trailing NULLs are left out unless kept.
std::size_t StoredColumns(const RowLayout& row) {
  // Example: {X, NULL, NULL} stores one column, or all three (NULLs as FF) with keepTrailingNulls.
  // A row of only NULLs stores zero columns.
  std::size_t count = row.columns.size();
  if (!row.keepTrailingNulls) {
    while (count > 0 && !row.columns[count - 1]) --count;
  }
  // The count has to fit the single cc byte that EncodeRowPiece writes.
  if (count > 255) throw std::invalid_argument("oragen: a row piece holds at most 255 columns");
  return count;
}

}  // namespace

ValueBytes Raw(std::initializer_list<std::uint8_t> bytes) { return ValueBytes(bytes); }

ValueBytes Ascii(std::string_view text) { return ValueBytes(text.begin(), text.end()); }

RowLayout WholeRow(std::vector<ColumnValue> columns) {
  RowLayout row;
  row.columns = std::move(columns);
  return row;
}

// ORs the deleted bit into the whole-row flags: 0x2C | 0x10 = 0x3C.
RowLayout DeletedRow(std::vector<ColumnValue> columns) {
  RowLayout row = WholeRow(std::move(columns));
  row.flags |= rowflag::kDeleted;
  return row;
}

RowLayout ClusterRow(std::uint8_t keySlot, std::vector<ColumnValue> columns) {
  RowLayout row = WholeRow(std::move(columns));
  row.flags |= rowflag::kClusterMember;
  row.clusterKeySlot = keySlot;
  return row;
}

RowLayout KeyRow(std::vector<ColumnValue> keyColumns) {
  // keyRow makes EncodeRowPiece write the 19-byte header and skip the slot and address fields.
  RowLayout row = WholeRow(std::move(keyColumns));
  row.flags |= rowflag::kClusterKey;
  row.keyRow = true;
  row.keepTrailingNulls = true;  // a key row always carries all its key columns
  return row;
}

// The flags are only kHead and there are no columns, so EncodeRowPiece writes the 3-byte header
// and then the 6-byte movedTo address.
RowLayout MigratedHead(RowAddress movedTo) {
  RowLayout row;
  row.flags = rowflag::kHead;
  row.nextPiece = movedTo;
  return row;
}

RowLayout MovedPiece(RowAddress head, std::vector<ColumnValue> columns) {
  RowLayout row = WholeRow(std::move(columns));
  // The piece is first but not head, so EncodeRowPiece writes headAddress after the header,
  // pointing back at the head piece.
  row.flags = rowflag::kFirst | rowflag::kLast;
  row.headAddress = head;
  return row;
}

RowLayout ChainedPiece(bool first, bool last, RowAddress next, std::vector<ColumnValue> columns) {
  RowLayout row = WholeRow(std::move(columns));
  // first and last both true give 0x2C, a whole row; neither gives 0.
  row.flags = static_cast<std::uint8_t>((first ? rowflag::kHead | rowflag::kFirst : 0) |
                                        (last ? rowflag::kLast : 0));
  // For the last piece, next is ignored and no address is written.
  if (!last) row.nextPiece = next;
  row.keepTrailingNulls = !last;  // only the last piece may drop trailing NULLs
  return row;
}

std::vector<RowLayout> SplitRow(const std::vector<ColumnValue>& columns, std::size_t pieceBytes) {
  if (columns.empty() || pieceBytes == 0) {
    throw std::invalid_argument("oragen: a split row needs columns and room in each piece");
  }
  // Starts with one empty piece. room counts the value bytes still free in the current piece;
  // NULLs take none.
  std::vector<RowLayout> pieces(1);
  std::size_t room = pieceBytes;
  bool continues = false;  // the next piece starts with the rest of a split value
  auto newPiece = [&] {
    pieces.emplace_back();
    room = pieceBytes;
  };
  for (const ColumnValue& value : columns) {
    // A new piece starts once 255 columns are reached or the previous value filled the piece
    // exactly.
    if (pieces.back().columns.size() == 255 || (room == 0 && !continues)) newPiece();
    if (!value) {
      pieces.back().columns.push_back(Null());
      continue;
    }
    std::size_t at = 0;
    // Cuts the value into parts of at most room bytes, marking N then P whenever a piece fills
    // with bytes left over. Example: {5 bytes, NULL, 3 bytes} with pieceBytes 4 gives piece 0 with
    // 4 bytes, flags 0x29. Piece 1 holds 1 byte, the NULL and the 3 bytes, flags 0x06. An empty
    // value adds one empty part.
    do {
      if (room == 0) {
        pieces.back().flags |= rowflag::kContinuesNext;
        newPiece();
        pieces.back().flags |= rowflag::kContinuesPrevious;
      }
      const std::size_t part = std::min(room, value->size() - at);
      pieces.back().columns.emplace_back(ValueBytes(value->begin() + static_cast<long>(at),
                                                    value->begin() + static_cast<long>(at + part)));
      at += part;
      room -= part;
      continues = at < value->size();
    } while (continues);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    RowLayout& piece = pieces[i];
    const bool first = i == 0;
    const bool last = i + 1 == pieces.size();
    // Keeps only the N and P bits set while cutting and rebuilds the rest, so a row that fits one
    // piece ends as 0x2C.
    piece.flags = static_cast<std::uint8_t>(
        (piece.flags & (rowflag::kContinuesNext | rowflag::kContinuesPrevious)) |
        (first ? rowflag::kHead | rowflag::kFirst : 0) | (last ? rowflag::kLast : 0));
    piece.keepTrailingNulls = !last;
    // A zero placeholder makes the piece encode with its 6 address bytes until LinkPieces writes
    // the real address.
    if (!last) piece.nextPiece = RowAddress{};
  }
  return pieces;
}

void LinkPieces(std::vector<RowLayout>& pieces, const std::vector<RowAddress>& places) {
  if (places.size() != pieces.size()) {
    throw std::invalid_argument("oragen: one place for each row piece");
  }
  // places[0] is never read because no piece points at the head. The last piece's nextPiece is
  // left unchanged.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) pieces[i].nextPiece = places[i + 1];
}

void AppendColumn(std::vector<std::uint8_t>& out, const ColumnValue& value, bool longPrefix,
                  Endian endian) {
  if (!value) {
    out.push_back(kNullPrefix);
    return;
  }
  if (value->size() > 0xFFFF)
    throw std::invalid_argument("oragen: a value holds at most 65535 bytes");
  // longPrefix forces the FE form even for tiny values. In short form, an empty value is the
  // single byte 00.
  if (longPrefix || value->size() > kLongestShortValue) {
    out.push_back(kLongPrefix);
    AppendU16(out, static_cast<std::uint16_t>(value->size()), endian);
  } else {
    out.push_back(static_cast<std::uint8_t>(value->size()));
  }
  out.insert(out.end(), value->begin(), value->end());
}

std::vector<std::uint8_t> EncodeRowPiece(const RowLayout& row, Endian endian) {
  // A raw piece is returned exactly as given; endian and every other field are ignored.
  if (row.raw) return *row.raw;
  const std::size_t stored = StoredColumns(row);
  // storedColumnCount changes only the cc byte; the number of columns written is still stored.
  const auto cc = row.storedColumnCount.value_or(static_cast<std::uint8_t>(stored));
  // Bytes 3-18 of a key row header: the count of member rows that share the
  // key, then room Oracle keeps for its own bookkeeping.
  std::vector<std::uint8_t> out(row.keyRow ? kKeyRowHeaderBytes : 3, 0);
  out[0] = row.flags;
  out[1] = row.lockByte;
  out[2] = cc;
  if (row.keyRow) {
    // Writes the member count 1 at offset 3; the remaining header bytes stay zero.
    BlockWriter(std::span<std::uint8_t>(out).subspan(3, 2), endian).u16(0, 1);
  } else {
    // After the 3-byte header come the cluster key slot, then the next-piece address, then the
    // head address, each only when called for.
    if (row.flags & rowflag::kClusterMember) out.push_back(row.clusterKeySlot);
    if (row.nextPiece) AppendAddress(out, *row.nextPiece);
    if ((row.flags & rowflag::kFirst) && !(row.flags & rowflag::kHead)) {
      AppendAddress(out, row.headAddress);
    }
  }
  // Columns past stored, the dropped trailing NULLs, are not written.
  for (std::size_t i = 0; i < stored; ++i) {
    AppendColumn(out, row.columns[i], row.longPrefixes, endian);
  }
  return out;
}

std::vector<std::uint8_t> EncodeLeafRow(const IotRowLayout& row, Endian endian) {
  // A marker byte and a zero lock byte come first. Then the keys follow, with one-byte prefixes
  // unless longer than 250 bytes, and then the whole row piece in the same byte order.
  std::vector<std::uint8_t> out{row.marker, 0};
  for (const ColumnValue& key : row.keys) AppendColumn(out, key, false, endian);
  const std::vector<std::uint8_t> piece = EncodeRowPiece(row.piece, endian);
  out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace oragen

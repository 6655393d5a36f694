// Compressed table blocks (basic and OLTP compression), written from
// docs/format/compression.md: the extended data header, a symbol table of
// tokens in table 0 and the rows of table 1 made of items that are token
// references, literals or NULLs. The builder writes what it is given, even a
// token that refers to a missing token or to itself, so tests can make
// damaged symbol tables.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "oragen/datafile_image.h"
#include "oragen/datafile_layout.h"
#include "oragen/row_blocks.h"
#include "oragen/values.h"

namespace oragen {

struct CompressedItem {
  enum class Kind { kToken, kLiteral, kNull };
  Kind kind = Kind::kNull;
  std::uint16_t token = 0;  // kToken: the token's number (its slot in table 0)
  ValueBytes bytes{};       // kLiteral
};
inline CompressedItem Token(std::uint16_t token) {
  return {CompressedItem::Kind::kToken, token, {}};
}
inline CompressedItem Literal(ValueBytes bytes) {
  return {CompressedItem::Kind::kLiteral, 0, std::move(bytes)};
}
inline CompressedItem NullItem() { return {}; }

// A token row: the usage count, then either one item ("single", as 11.2
// writes a one-column token) or an item count and the items ("counted", as
// 9iR2 writes a three-column token). raw, when not empty, is written as it
// stands instead (bytes a real database stored).
struct SymbolToken {
  std::uint16_t usage = 1;  // references to this token, as Oracle counts them
  std::vector<CompressedItem> items;
  ValueBytes raw{};
};

// A data row: flag, lock, the item count and the items; with columnCount set,
// flag, lock, that column count, the item count and the items (the form of
// the 11.2 BASIC sample). raw, when not empty, is written as it stands.
struct CompressedRow {
  std::uint8_t flag = rowflag::kWholeRow;
  std::vector<CompressedItem> items;
  std::optional<std::uint8_t> columnCount{};
  ValueBytes raw{};
};

struct CompressedBlockLayout {
  std::uint32_t dataObject = 0;
  std::uint16_t itlCount = 2;
  // flag_9ir2: 0x01 (C) basic/OLTP; 0x2D (--R-LN-C) an 11.2.0.4 OLTP block;
  // 0x20 (R without C) columnar.
  std::uint8_t compressionFlags = 0x01;
  std::uint8_t fclsEntries = 4;          // fcls_9ir2[n], written as zeros
  std::vector<SymbolToken> tokens;
  std::vector<CompressedRow> rows;
};

// The items as stored: a reference as its 1-byte token number (below 0xC8),
// literals of up to 49 bytes behind 0xC8 + n, longer ones behind FA and a
// 2-byte length high byte first, NULL as FF.
ValueBytes EncodeItems(const std::vector<CompressedItem>& items);

// Formats the block (type 6) and writes it; rows.offset of the layout are the
// tokens' then the rows' places. Throws std::length_error when they do not fit.
RowBlockLayout WriteCompressedBlock(BlockWriter& block, const DatafileLayout& design,
                                    std::uint32_t blockNo, const CompressedBlockLayout& compressed);
RowBlockLayout PutCompressedBlock(DatafileImage& image, std::uint32_t blockNo,
                                  const CompressedBlockLayout& compressed);

}  // namespace oragen

// Compressed table blocks, laid out as docs/format/compression.md states:
// kdbh flag 0x40, 8 more header bytes and the fcls entries before the table
// directory, token rows without a row header (a single item, or an item
// count and the items), data rows of items with 1-byte token references.
#include "oragen/compressed_blocks.h"

#include <stdexcept>
#include <string>

#include "oragen/block_images.h"

namespace oragen {
namespace {

// Data header fields, from its start K.
using layout::kMinFreeBytes;
using layout::kTableEntryBytes;
// Byte offsets of the extended header fields, counted from the data header start K. The fcls
// entries take 2 bytes each from offset 22, so the table directory begins at K + 22 + 2 ×
// fclsEntries; with the default 4 entries that is K + 30.
constexpr std::size_t kCompressionFlags = 19;  // flag_9ir2
constexpr std::size_t kFclsCount = 20;
constexpr std::size_t kFcls = 22;
// Value stored in the data header flag byte. It replaces the flag that WriteDataBlock left there,
// and marks the block as one whose rows are items.
constexpr std::uint8_t kCompressedBlock = 0x40;

// Lead bytes of an item. 0x00 to 0xC7 are token references and 0xC8 + n is a short literal of n
// bytes. Since n is at most 49, short lead bytes end at 0xF9. 0xFA starts a long literal and 0xFF
// is a NULL.
constexpr std::uint8_t kLastReference = 0xC7;
constexpr std::uint8_t kShortLiteral = 0xC8;
constexpr std::size_t kLongestShortLiteral = 49;
constexpr std::uint8_t kLongLiteral = 0xFA;
constexpr std::uint8_t kNull = 0xFF;

// Writes a 16-bit length high byte first: 300 becomes 0x01 0x2C. Bits above 16 are dropped, so
// callers keep value at or below 0xFFFF.
void PutHighFirst(ValueBytes& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

// Appends each item's encoding in list order, so an empty list yields no bytes. A token number
// above 0xC7 or a literal longer than 65535 bytes throws std::invalid_argument, and nothing is
// returned.
ValueBytes EncodeItems(const std::vector<CompressedItem>& items) {
  ValueBytes out;
  for (const CompressedItem& item : items) {
    switch (item.kind) {
      case CompressedItem::Kind::kToken:
        if (item.token > kLastReference) {
          throw std::invalid_argument("oragen: token number above 0xC7");
        }
        out.push_back(static_cast<std::uint8_t>(item.token));
        break;
      case CompressedItem::Kind::kNull:
        out.push_back(kNull);
        break;
      case CompressedItem::Kind::kLiteral:
        // Worked sizes: a 3-byte literal gets lead byte 0xCB, a 49-byte one gets 0xF9, and an
        // empty one is the lone byte 0xC8. A 50-byte literal becomes FA 00 32 followed by the 50
        // bytes.
        if (item.bytes.size() <= kLongestShortLiteral) {
          out.push_back(static_cast<std::uint8_t>(kShortLiteral + item.bytes.size()));
        } else {
          if (item.bytes.size() > 0xFFFF) throw std::invalid_argument("oragen: literal too long");
          out.push_back(kLongLiteral);
          PutHighFirst(out, item.bytes.size());
        }
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
        break;
    }
  }
  return out;
}

RowBlockLayout WriteCompressedBlock(BlockWriter& block, const DatafileLayout& design,
                                    std::uint32_t blockNo,
                                    const CompressedBlockLayout& compressed) {
  // The common header is laid down first with no table header of its own. The flag, counts and
  // compression fields written further down overwrite what WriteDataBlock put there.
  DataBlockLayout data;
  data.dataObject = compressed.dataObject;
  data.itlCount = compressed.itlCount;
  data.emptyTableHeader = false;
  WriteDataBlock(block, design, blockNo, data);

  RowBlockLayout layout;
  layout.dataHeader = DataHeaderOffset(design, compressed.itlCount);
  const std::size_t k = layout.dataHeader;
  // Two tables follow the fcls entries, 0 for tokens and 1 for data rows. The row directory
  // therefore starts two table entries past the table directory.
  layout.tableDirectory = k + kFcls + 2 * std::size_t{compressed.fclsEntries};
  layout.rowDirectory = layout.tableDirectory + 2 * kTableEntryBytes;

  // Token rows: usage count, then one item, or the item count and the items.
  // Data rows: flag, lock, [column count,] item count, items.
  std::vector<ValueBytes> stored;
  std::vector<std::size_t> tableOf;
  // Tokens take slots 0 to n-1 and data rows follow them. tableOf keeps each slot's table number
  // for the returned layout.
  for (const SymbolToken& token : compressed.tokens) {
    ValueBytes bytes = token.raw;
    if (bytes.empty()) {
      PutHighFirst(bytes, token.usage);
      // A single item is written with no count byte, while zero or several items get a count byte.
      // That count keeps only its low 8 bits.
      if (token.items.size() != 1) bytes.push_back(static_cast<std::uint8_t>(token.items.size()));
      const ValueBytes items = EncodeItems(token.items);
      bytes.insert(bytes.end(), items.begin(), items.end());
    }
    stored.push_back(std::move(bytes));
    tableOf.push_back(0);
  }
  for (const CompressedRow& row : compressed.rows) {
    ValueBytes bytes = row.raw;
    if (bytes.empty()) {
      // Lock byte 0. A non-empty raw is written untouched, so tests can store malformed rows.
      bytes = {row.flag, 0};
      if (row.columnCount) bytes.push_back(*row.columnCount);
      bytes.push_back(static_cast<std::uint8_t>(row.items.size()));
      const ValueBytes items = EncodeItems(row.items);
      bytes.insert(bytes.end(), items.begin(), items.end());
    }
    stored.push_back(std::move(bytes));
    tableOf.push_back(1);
  }

  // Table directory entries as (first slot, row count). For example, 3 tokens and 5 rows give (0,
  // 3) for table 0 and (3, 5) for table 1.
  block.u16(layout.tableDirectory, 0);
  block.u16(layout.tableDirectory + 2, static_cast<std::uint16_t>(compressed.tokens.size()));
  block.u16(layout.tableDirectory + kTableEntryBytes,
            static_cast<std::uint16_t>(compressed.tokens.size()));
  block.u16(layout.tableDirectory + kTableEntryBytes + 2,
            static_cast<std::uint16_t>(compressed.rows.size()));

  // Rows are stacked downward from the block end less the tail. Each must stay at or above the end
  // of the full row directory plus kMinFreeBytes. The first test avoids unsigned wrap-around when
  // one row is larger than the space left.
  const std::size_t directoryEnd = layout.slotAt(stored.size()) + kMinFreeBytes;
  std::size_t top = block.size() - layout::kTailBytes;
  for (std::size_t slot = 0; slot < stored.size(); ++slot) {
    const ValueBytes& bytes = stored[slot];
    if (bytes.size() > top || top - bytes.size() < directoryEnd) {
      throw std::length_error("oragen: the compressed rows do not fit a block of " +
                              std::to_string(block.size()) + " bytes (slot " +
                              std::to_string(slot) + ")");
    }
    top -= bytes.size();
    block.bytes(top, bytes);
    // Directory entries and free-space bounds are offsets relative to K, not to the block start.
    block.u16(layout.slotAt(slot), static_cast<std::uint16_t>(top - k));
    layout.rows.push_back({tableOf[slot], slot, top, bytes.size()});
  }

  // Free space runs from the end of the row directory to the lowest row written. With no rows, its
  // end is the block end less the tail.
  const auto freeBegin = static_cast<std::uint16_t>(layout.slotAt(stored.size()) - k);
  const auto freeEnd = static_cast<std::uint16_t>(top - k);
  block.u8(k + layout::kDataHeaderFlag, kCompressedBlock);
  // Two tables, with the row count covering tokens and data rows together.
  WriteTableDataCounts(block, k, 2, stored.size(), freeBegin, freeEnd);
  block.u8(k + kCompressionFlags, compressed.compressionFlags);
  block.u8(k + kFclsCount, compressed.fclsEntries);
  return layout;
}

RowBlockLayout PutCompressedBlock(DatafileImage& image, std::uint32_t blockNo,
                                  const CompressedBlockLayout& compressed) {
  // Formats the image's block in place using the image's own datafile layout.
  BlockWriter block = image.rawBlock(blockNo);
  return WriteCompressedBlock(block, image.design(), blockNo, compressed);
}

}  // namespace oragen

// The test reader of dump files.
#include "dump_reader.h"

#include <fstream>
#include <iterator>

#include "datafile/byte_reader.h"

namespace dump_test {
namespace {

using kestrel::ByteCursor;
using kestrel::ByteOrder;
using kestrel::ByteView;

// The size of the fixed header, matching the 2324 bytes of the template layout. The table section
// begins right after it.
constexpr std::size_t kHeaderSize = 2324;
// Placed in a column's length slot, this value marks a NULL. It appears as FE FF in the file
// because lengths are little-endian.
constexpr std::uint16_t kNullMarker = 0xFFFE;  // FE FF little-endian
// Found where the next record's first length would be, this marks the start of the trailer.
constexpr std::uint16_t kTrailerMarker = 0xFFFF;

// Types whose descriptor carries a character-set ID and form after the length. Type 113 is absent,
// so it carries neither.
bool CarriesCharset(std::uint16_t type) { return type == 1 || type == 9 || type == 96 || type == 112; }

// Reads text up to (not including) the terminator, moving past it.
std::optional<std::string> TextUntil(std::span<const std::uint8_t> bytes, std::size_t& at,
                                     const std::string& terminator) {
  // Copies the rest of the buffer into a string so it can be searched. If the terminator is
  // missing, this returns nullopt and leaves at unchanged.
  const std::string rest(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  const auto end = rest.find(terminator);
  if (end == std::string::npos) return std::nullopt;
  at += end + terminator.size();
  return rest.substr(0, end);
}

// Writes the message with its offset into error and returns false, so callers can return the
// result directly.
bool Fail(std::string& error, const std::string& what, std::size_t offset) {
  error = what + " at offset " + std::to_string(offset);
  return false;
}

// Reads records until the bytes run out or the trailer is found. If the bytes end exactly at a
// record boundary, it returns true with trailer still false, which the tests check separately.
bool ParseRecords(std::span<const std::uint8_t> bytes, std::size_t at, ParsedDump& dump,
                  std::string& error) {
  const ByteView little(bytes, ByteOrder::kLittle);
  ByteCursor cursor(little, at);
  while (cursor.remaining() > 0) {
    const std::size_t start = cursor.position();
    // Peeks at the first two bytes without moving the cursor, so for an ordinary record the same
    // bytes are read again below as the first column's length.
    const auto first = little.u16(start);
    if (!first) return Fail(error, "a record or trailer cut short", start);
    if (*first == kTrailerMarker) {
      // The trailer must be the final bytes of the file, so anything after it makes the parse
      // fail.
      const std::string expected = std::string("\xFF\xFF") + "EXIT\nEXIT\n" + std::string(80, '\0');
      const std::string tail(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
      if (tail != expected) return Fail(error, "a trailer that is not FF FF EXIT EXIT and 80 zeros", start);
      dump.trailer = true;
      return true;
    }
    std::vector<DumpValue> row;
    for (std::size_t k = 0; k < dump.columns.size(); ++k) {
      const auto length = cursor.u16();
      if (!length) return Fail(error, "a column length cut short", cursor.position());
      // A NULL takes only the two marker bytes and has no value bytes.
      if (*length == kNullMarker) {
        row.emplace_back(std::nullopt);
        continue;
      }
      const auto value = cursor.bytes(*length);
      if (!value) return Fail(error, "a column value cut short", cursor.position());
      row.emplace_back(std::vector<std::uint8_t>(value->begin(), value->end()));
    }
    // The number of values read comes from the column descriptors. The 00 00 end marker must
    // follow the last value.
    const auto end = cursor.u16();
    if (!end || *end != 0) return Fail(error, "a record without its 00 00 end", cursor.position());
    // Keeps the raw bytes from the record's start through its end marker. The tests compare these
    // with the walker's records and with EncodeRecord.
    dump.records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                              bytes.begin() + static_cast<std::ptrdiff_t>(cursor.position()));
    dump.rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace

// Parses in file order: header, three text lines, column count, descriptors, LOB list or its four
// zero bytes, then records. Any failure returns nullopt and leaves the reason in error.
std::optional<ParsedDump> ParseDump(std::span<const std::uint8_t> bytes, std::string& error) {
  ParsedDump dump;
  if (bytes.size() < kHeaderSize) {
    error = "shorter than the header";
    return std::nullopt;
  }
  dump.header.assign(bytes.begin(), bytes.begin() + kHeaderSize);
  const ByteView big(bytes, ByteOrder::kBig);
  // The header's IDs are big-endian, unlike the little-endian table section. Reading them is
  // always in bounds because the size check has already passed.
  dump.databaseCharsetId = *big.u16(1);
  dump.nationalCharsetId = *big.u16(50);
  std::size_t at = kHeaderSize;
  // The name line closes the TABLE " that ends the header with a quote and a newline. The CREATE
  // line ends with two spaces and a newline, and the INSERT line with a plain newline. Each search
  // starts where the previous one ended.
  const auto name = TextUntil(bytes, at, "\"\n");
  const auto create = name ? TextUntil(bytes, at, "  \n") : std::nullopt;
  const auto insert = create ? TextUntil(bytes, at, "\n") : std::nullopt;
  if (!insert) {
    error = "table section lines missing";
    return std::nullopt;
  }
  dump.tableName = *name;
  dump.createTable = *create;
  dump.insert = *insert;

  const ByteView little(bytes, ByteOrder::kLittle);
  ByteCursor cursor(little, at);
  const auto count = cursor.u16();
  if (!count) {
    error = "no column count";
    return std::nullopt;
  }
  bool anyLob = false;
  for (std::uint16_t k = 0; k < *count; ++k) {
    DumpColumn column;
    const auto type = cursor.u16();
    const auto length = cursor.u16();
    if (!type || !length) {
      error = "column descriptor cut short";
      return std::nullopt;
    }
    column.type = *type;
    column.length = *length;
    if (CarriesCharset(column.type)) {
      column.charsetId = cursor.u16();
      column.charsetForm = cursor.u16();
      if (!column.charsetId || !column.charsetForm) {
        error = "character descriptor cut short";
        return std::nullopt;
      }
    }
    // Types 112 and 113 decide whether a full LOB list follows or only four zero bytes.
    anyLob = anyLob || column.type == 112 || column.type == 113;
    dump.columns.push_back(column);
  }
  if (anyLob) {
    dump.hasLobList = true;
    // The LOB list must open by repeating the column count read above.
    const auto again = cursor.u16();
    if (!again || *again != *count) {
      error = "LOB list does not repeat the column count";
      return std::nullopt;
    }
    for (const DumpColumn& column : dump.columns) {
      if (column.type != 112 && column.type != 113) continue;
      const auto zeros = cursor.u32();
      // Each entry is four zero bytes followed by a big-endian name length. The length is peeked
      // through the big-endian view at the cursor's position, then skipped before the name bytes
      // are read.
      const auto nameLength = zeros && *zeros == 0 ? big.u16(cursor.position()) : std::nullopt;
      const auto lobName = nameLength && cursor.skip(2) ? cursor.bytes(*nameLength) : std::nullopt;
      if (!lobName) {
        error = "LOB list entry malformed";
        return std::nullopt;
      }
      dump.lobNames.emplace_back(lobName->begin(), lobName->end());
    }
    const auto end = cursor.u16();
    if (!end || *end != 0) {
      error = "LOB list without its 00 00 end";
      return std::nullopt;
    }
  } else {
    const auto none = cursor.u32();
    if (!none || *none != 0) {
      error = "LOB list of a table without LOBs is not 00 00 00 00";
      return std::nullopt;
    }
  }
  if (!ParseRecords(bytes, cursor.position(), dump, error)) return std::nullopt;
  return dump;
}

// A file that cannot be opened yields an empty vector, which ParseDump rejects as shorter than the
// header.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

// Rebuilds a record in the layout ParseRecords reads: each length low byte first, FE FF for a
// NULL, then 00 00. For example, SMITH becomes 05 00 followed by its five bytes.
std::vector<std::uint8_t> EncodeRecord(const std::vector<DumpValue>& row) {
  std::vector<std::uint8_t> out;
  for (const DumpValue& value : row) {
    if (!value) {
      out.insert(out.end(), {0xFE, 0xFF});
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(value->size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value->size() >> 8));
    out.insert(out.end(), value->begin(), value->end());
  }
  out.insert(out.end(), {0x00, 0x00});
  return out;
}

}  // namespace dump_test

/*
 * Describes user SHAPES's tables as plain definitions: SALES range-partitioned, ORDERS with hash
 * subpartitions, BIG_EVENTS with hand-placed rows, IOT_NOTES, and the LOB tables DOCS and ARCHIVE,
 * all with generated values. The value generators (BigEventNote, IotNoteBody, DocsText,
 * DocsPicture and so on) are exported so readers' output can be compared with what was written.
 * ShapesDatabase gathers the tables with the users, tablespaces and datafiles they name, and
 * WriteShapesDatabase builds that definition and writes its files.
 */
#include "oragen/shapes_database.h"

#include <string>
#include <vector>

#include "oragen/block_layout.h"
#include "oragen/values.h"

namespace oragen {
namespace {

// A VARCHAR2 stored in AL32UTF8 with charset form 1; its character length equals its byte length.
ColumnDef Text(const std::string& name, std::int32_t length) {
  ColumnDef column{name, typecode::kVarchar2, length};
  column.charsetId = kAl32Utf8;
  column.charsetForm = 1;
  column.charLength = length;
  return column;
}

// One sale: its number, the region and the day it was made.
RowValues Sale(int id, const std::string& region, int month) {
  // The day 1 + id % 28 stays within 1..28, so it is valid in every month. The time is
  // 09:minute:00, with the minute taken as id % 60.
  return {EncodeNumber(std::to_string(id)), EncodeCharacters(region, kAl32Utf8),
          EncodeDate({2026, month, 1 + id % 28, 9, id % 60, 0, 0})};
}

// An empty tablespace string is the default; only the name, rows and tablespace are set, all other
// fields keep their defaults.
PartitionDef Partition(const std::string& name, std::vector<RowValues> rows,
                       const std::string& tablespace = {}) {
  PartitionDef partition;
  partition.name = name;
  partition.rows = std::move(rows);
  partition.tablespace = tablespace;
  return partition;
}

// SALES, range-partitioned by quarter: Q2 lies in the other tablespace, Q4
// has no segment yet.
TableDef RangeSales() {
  TableDef table{"SHAPES", "SALES", "SHAPES_A"};
  table.columns = {ColumnDef{"ID"}, Text("REGION", 20), ColumnDef{"SOLD", typecode::kDate, 7}};
  std::vector<RowValues> quarters[3];
  for (int id = 1; id <= 90; ++id) {
    // This spreads ids 1..90 over months 1..9, ten ids a month. For example, id 10 gives 1 + 81/90
    // = 1 and id 11 gives 1 + 90/90 = 2. So each of Q1..Q3 gets 30 rows and Q4 gets none.
    const int month = 1 + (id - 1) * 9 / 90;
    // Odd ids carry a non-ASCII region, so multibyte text appears in every quarter.
    quarters[(month - 1) / 3].push_back(Sale(id, id % 2 ? "北方" : "South", month));
  }
  // Q4 has no rows and is marked deferred.
  PartitionDef q4 = Partition("Q4", {});
  q4.deferred = true;
  table.partitions = {Partition("Q1", quarters[0]), Partition("Q2", quarters[1], "SHAPES_B"),
                      Partition("Q3", quarters[2]), q4};
  return table;
}

// ORDERS, range by year then hash by customer: each year's subpartitions.
TableDef CompositeOrders() {
  TableDef table{"SHAPES", "ORDERS", "SHAPES_A"};
  table.columns = {ColumnDef{"ID"}, Text("CUSTOMER", 30)};
  // Ids run on across all subpartitions: Y2025_H1 holds ids 0..11, Y2025_H2 holds 12..23, Y2026_H1
  // holds 24..35 and Y2026_H2 holds 36..47.
  int id = 0;
  for (const char* year : {"Y2025", "Y2026"}) {
    PartitionDef partition = Partition(year, {});
    for (const char* sub : {"H1", "H2"}) {
      std::vector<RowValues> rows;
      for (int k = 0; k < 12; ++k, ++id) {
        rows.push_back({EncodeNumber(std::to_string(id)),
                        EncodeCharacters("customer " + std::to_string(id), kAl32Utf8)});
      }
      // The H2 subpartitions go to SHAPES_B, while the H1 subpartitions get an empty tablespace
      // string.
      partition.subpartitions.push_back(
          Partition(std::string(year) + "_" + sub, std::move(rows), sub[1] == '2' ? "SHAPES_B" : ""));
    }
    table.partitions.push_back(std::move(partition));
  }
  return table;
}

// Text of chars characters: a repeated line with its own number, so a value
// cut or shifted anywhere reads differently.
std::string RepeatedText(int id, std::size_t chars) {
  std::string text;
  std::size_t count = 0;
  // count counts characters, not bytes, so the three-byte character counts as one. The last piece
  // is cut wherever chars is reached. For example, id 11 and chars 10 give "doc 11 lin"; chars 0
  // gives an empty string.
  for (int line = 0; count < chars; ++line) {
    const std::string piece = "doc " + std::to_string(id) + " line " + std::to_string(line) + " ";
    for (char c : piece) {
      if (count == chars) break;
      text += c;
      ++count;
    }
    if (count < chars) {
      text += "北";  // one character beyond ASCII per line
      ++count;
    }
  }
  return text;
}

}  // namespace

// The kinds cycle with id % 3, so every third row has a non-ASCII kind.
std::string BigEventKind(int id) { return id % 3 == 0 ? "login" : id % 3 == 1 ? "读取" : "write"; }

std::string BigEventNote(int id) {
  // Only the chained row gets the long note. Pieces are appended until it reaches at least 900
  // bytes, far beyond the 400 passed to SplitRow below.
  if (id != kBigEventChainedId) return "event " + std::to_string(id);
  std::string note;
  for (int i = 0; note.size() < 900; ++i) note += "chained piece " + std::to_string(i) + "; ";
  return note;
}

// BIG_EVENTS in the bigfile tablespace: 8-block extents over several dozen
// blocks (so its extent map lists many extents), a migrated row whose body
// lies in the segment's last block and a row chained over three blocks; every
// address inside it is a plain block number.
TableDef BigEvents() {
  TableDef table{"SHAPES", "BIG_EVENTS", "SHAPES_BIG"};
  table.columns = {ColumnDef{"ID"}, Text("KIND", 20), Text("NOTE", 1000)};
  table.extentBlocks = 8;
  table.placedRows = kBigEventRows;
  // Called with the segment's file number and first data block, it returns the rows of each block
  // in slot order.
  table.placedBlocks = [](std::uint32_t fileNo, std::uint32_t first) {
    constexpr int kBlocks = 30;
    // (182 − 2) / 30 = 6 rows per block. The static_assert keeps kBigEventRows equal to 30 full
    // blocks plus the migrated and chained rows, so changing the row count must keep that sum.
    constexpr int kPerBlock = (kBigEventRows - 2) / kBlocks;
    static_assert(kPerBlock * kBlocks + 2 == kBigEventRows);
    // Block numbers here are relative to first, and the slot is the row's index within that block.
    const auto at = [&](int block, int slot) {
      return RowAddress{layout::Rdba(fileNo, first + static_cast<std::uint32_t>(block)),
                        static_cast<std::uint16_t>(slot)};
    };
    const auto row = [](int id) -> std::vector<ColumnValue> {
      return {EncodeNumber(std::to_string(id)), EncodeCharacters(BigEventKind(id), kAl32Utf8),
              EncodeCharacters(BigEventNote(id), kAl32Utf8)};
    };
    std::vector<std::vector<RowLayout>> blocks(kBlocks);
    // Ids 1..180 fill slots 0..5 of every block in order, which leaves id 181 for the migrated row
    // and 182 for the chained one.
    int id = 1;
    for (auto& block : blocks) {
      for (int k = 0; k < kPerBlock; ++k) block.push_back(WholeRow(row(id++)));
    }
    // Slot kPerBlock: the migrated row's head in block 0 and its body in the
    // last block; the chained row's three pieces in blocks 1, 2 and 3.
    const int migrated = id++;
    // The head in block 0 points to slot 6 of block 29, and the body there points back to block 0,
    // slot 6.
    blocks[0].push_back(MigratedHead(at(kBlocks - 1, kPerBlock)));
    blocks[kBlocks - 1].push_back(MovedPiece(at(0, kPerBlock), row(migrated)));
    std::vector<RowLayout> chained = SplitRow(row(kBigEventChainedId), 400);
    LinkPieces(chained, {at(1, kPerBlock), at(2, kPerBlock), at(3, kPerBlock)});
    // Each of blocks 1..3 holds exactly kPerBlock rows at this point, so the piece pushed lands at
    // slot kPerBlock, the slot its linked address names.
    for (int p = 0; p < 3; ++p)
      blocks[static_cast<std::size_t>(1 + p)].push_back(chained[static_cast<std::size_t>(p)]);
    return blocks;
  };
  return table;
}

std::string IotNoteTitle(int id) { return "note " + std::to_string(id); }

std::string IotNoteBody(int id) {
  std::string body;
  // The target length is 40 + (id × 97) % 700, between 40 and 739 bytes; whole lines are appended
  // until it is reached, so the body may run a little past it. For example, id 1 aims at 137 and
  // id 40 at 420.
  while (body.size() < static_cast<std::size_t>(40 + (id * 97) % 700)) {
    body += "line " + std::to_string(body.size()) + " of note " + std::to_string(id) + ". ";
  }
  return body;
}

std::string IotNoteTags(int id) { return id % 2 ? "odd,草稿" : "even"; }

// IOT_NOTES, index-organized on ID: each leaf row keeps ID and TITLE, BODY
// and TAGS lie in the overflow segment SYS_IOT_OVER_<its object number>.
TableDef IotNotes() {
  TableDef table{"SHAPES", "IOT_NOTES", "SHAPES_A"};
  table.kind = TableKind::kIndexOrganized;
  // The key is ID alone; the leaf row holds the first two columns, ID and TITLE.
  table.keyColumns = 1;
  table.leafColumns = 2;
  table.columns = {ColumnDef{"ID"}, Text("TITLE", 40), Text("BODY", 2000), Text("TAGS", 100)};
  for (int id = kIotNoteRows; id >= 1; --id) {  // given out of key order
    table.rows.push_back({EncodeNumber(std::to_string(id)),
                          EncodeCharacters(IotNoteTitle(id), kAl32Utf8),
                          EncodeCharacters(IotNoteBody(id), kAl32Utf8),
                          EncodeCharacters(IotNoteTags(id), kAl32Utf8)});
  }
  return table;
}

// Only ids 1..5 have values. Column 1 selects BODY and any other column selects NOTES. For
// example, id 4's BODY and id 1's NOTES are NULL, while id 3 holds empty strings in both columns,
// which are not NULL.
std::optional<std::string> DocsText(int id, int column) {
  // Characters per value (-1: NULL); every character is one UTF-16 unit.
  static const int kBody[] = {10, 5000, 0, -1, 120000};
  static const int kNotes[] = {-1, 3000, 0, 60000, 1};
  if (id < 1 || id > 5) return std::nullopt;
  const int chars = (column == 1 ? kBody : kNotes)[id - 1];
  if (chars < 0) return std::nullopt;
  // The seed id × 10 + column makes every value's text distinct.
  return RepeatedText(id * 10 + column, static_cast<std::size_t>(chars));
}

std::optional<ValueBytes> DocsPicture(int id) {
  // Id 4's picture is NULL and id 3's is empty. Byte k is (k × 7 + id) cut to 8 bits.
  static const int kBytes[] = {4, 20000, 0, -1, 70000};
  if (id < 1 || id > 5 || kBytes[id - 1] < 0) return std::nullopt;
  ValueBytes bytes;
  for (int k = 0; k < kBytes[id - 1]; ++k) bytes.push_back(static_cast<std::uint8_t>(k * 7 + id));
  return bytes;
}

TableDef DocsTable(const std::string& owner, const std::string& tablespace) {
  TableDef table{owner, "DOCS", tablespace};
  ColumnDef body{"BODY", typecode::kClob, 4000};
  body.charsetId = kAl32Utf8;
  body.charsetForm = 1;
  // NOTES is copied from BODY so it keeps the CLOB type and character set and differs only in
  // name.
  ColumnDef notes = body;
  notes.name = "NOTES";
  table.columns = {ColumnDef{"ID"}, body, notes, ColumnDef{"PICTURE", typecode::kBlob, 4000}};
  for (int id = 1; id <= 5; ++id) {
    RowValues row{EncodeNumber(std::to_string(id))};
    for (int column : {1, 2}) {
      const auto text = DocsText(id, column);
      // CLOB text is stored in AL16UTF16; a missing value becomes an SQL NULL.
      row.push_back(text ? ColumnValue(EncodeCharacters(*text, kAl16Utf16)) : Null());
    }
    row.push_back(DocsPicture(id));
    table.rows.push_back(std::move(row));
  }
  table.lobs = {{"BODY", false, 2, 200, true}, {"NOTES", false, 1, 0, false},
                {"PICTURE", true, 1, 100, false}};
  return table;
}

TableDef ArchiveTable(const std::string& owner) {
  TableDef table{owner, "ARCHIVE", "SHAPES_A"};
  ColumnDef body{"BODY", typecode::kClob, 4000};
  body.charsetId = kAl32Utf8;
  body.charsetForm = 1;
  table.columns = {ColumnDef{"ID"}, body, ColumnDef{"PICTURE", typecode::kBlob, 4000}};
  // The rows are added to these copies in the loop below; the table receives them only afterwards,
  // at the partitions assignment.
  PartitionDef old = Partition("OLD", {}, "SHAPES_A");
  PartitionDef recent = Partition("RECENT", {}, "SHAPES_B");
  PartitionDef future = Partition("FUTURE", {});
  future.deferred = true;
  // Even ids go to OLD and odd ids to RECENT, in the order given. With 2, 4, 5, 1 this keeps
  // ArchiveIds in partition order; a changed id list must keep that property.
  for (int id : ArchiveIds()) {
    RowValues row{EncodeNumber(std::to_string(id))};
    // BODY reuses the NOTES values of DOCS: id 1 is NULL, id 2 has 3000 characters, id 4 has 60000
    // and id 5 has 1.
    const auto text = DocsText(id, 2);
    row.push_back(text ? ColumnValue(EncodeCharacters(*text, kAl16Utf16)) : Null());
    row.push_back(DocsPicture(id));
    (id % 2 == 0 ? old : recent).rows.push_back(std::move(row));
  }
  // This must come after the loop, because the partitions are copied here with their rows.
  table.partitions = {old, recent, future};
  table.lobs = {{"BODY", false, 1, 0, false}, {"PICTURE", true, 1, 100, false}};
  return table;
}

std::vector<int> ArchiveIds() { return {2, 4, 5, 1}; }

DatabaseDef ShapesDatabase(std::uint32_t blockSize) {
  DatabaseDef db;
  db.blockSize = blockSize;
  db.users = {{"SHAPES", 100}};
  // The tablespace names must match the datafile entries below and every tablespace the tables
  // name.
  db.tablespaces = {{"SHAPES_A", 4, true}, {"SHAPES_B", 5, false}, {"SHAPES_BIG", 6, true, true}};
  db.datafiles = {{"shapes01.dbf", 4, "SHAPES_A"},
                  {"shapes02.dbf", 5, "SHAPES_B"},
                  {"shapes_big.dbf", 6, "SHAPES_BIG"}};
  db.props = {{"NLS_CHARACTERSET", "AL32UTF8"}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
  db.tables = {RangeSales(), CompositeOrders(), BigEvents(), IotNotes(),
               DocsTable("SHAPES", "SHAPES_B"), ArchiveTable("SHAPES")};
  return db;
}

WrittenDatabase WriteShapesDatabase(const std::string& dir, std::uint32_t blockSize) {
  // The definition is built first, and writing it returns the file paths in written order.
  WrittenDatabase written{BuildDatabase(ShapesDatabase(blockSize)), {}};
  written.paths = written.database.writeTo(dir);
  return written;
}

}  // namespace oragen

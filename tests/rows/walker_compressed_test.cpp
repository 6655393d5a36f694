// Compressed table blocks walked from builder-made datafiles: rows expanded
// through the symbol table in every block size, both byte orders and both
// kinds of space management, dump records equal to a plain block's, both ways
// of listing a segment's blocks, and damaged symbol tables skipped and
// counted. The byte layout (kdbh flag 0x40, 8 header bytes + 2 per fcls entry
// before the table directory, token rows of usage count and one item or an
// item count and items, data rows of flag, lock, item count and items; 1-byte
// references, 0xC8 + n literals, FA long literals, FF NULL) is the one
// docs/format/compression.md gives from the real blocks it cites, and marks
// [INF] where inferred; compressed_real_bytes_test.cpp reads those blocks'
// own bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datafile/block_map_scan.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "oragen/compressed_blocks.h"
#include "oragen/file_surgery.h"
#include "rows/block_rows.h"
#include "rows/read_report.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::CompressedItem;
using oragen::CompressedRow;
using oragen::Literal;
using oragen::NullItem;
using oragen::Raw;
using oragen::SymbolToken;
using oragen::Token;

// Serves as both the object number and the data object number in every ReadTableBlockRows call in
// this file, and as the data object each built block and segment header names.
constexpr std::int32_t kObject = 910;

// One compressed block's case: its symbol tokens and rows go into a block of their own, its
// columns drive the walk, and expected is the grid the walk must give for that block alone.
struct CompressedCase {
  const char* name;
  std::vector<Trdsyscolumns> columns;
  std::vector<SymbolToken> tokens;
  std::vector<CompressedRow> rows;
  Rows expected;
};

// The flag defaults to the whole-row flag, so a case spells out a flag such as 0x3C, 0x04, 0x28 or
// 0x20 only for a row meant to differ from a plain live row.
CompressedRow Row(std::vector<CompressedItem> items, std::uint8_t flag = oragen::rowflag::kWholeRow) {
  return {flag, std::move(items)};
}

// The expected text for a run written with Repeated, for example Letter(20, 'A') for the 20 A's of
// a literal.
std::string Letter(std::size_t n, char c) { return std::string(n, c); }
// The expected display of a RAW value as hex, the given two-digit text repeated n times, for
// example HexOf(3, "AB") gives "ABABAB".
std::string HexOf(std::size_t n, const std::string& byte) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += byte;
  return text;
}

std::vector<CompressedCase> Cases() {
  // Most cases read three VARCHAR columns with SEGCOL# 1 to 3, so a row that stores fewer items
  // shows "<NULL>" in the columns it leaves out.
  const std::vector<Trdsyscolumns> threeText = {Col(kVarchar, 1), Col(kVarchar, 2),
                                                Col(kVarchar, 3)};
  // A token expands in place into as many columns as it has items, nested tokens included. In the
  // third case Token(2) becomes Token(1) (that is, A and B), then NULL, then Token(0) (A), and the
  // row's own literal z fills the fifth column: A, B, <NULL>, A, z. In the SEGCOL# case the items
  // are one, two and three in order, so column 3 gets three and column 1 gets one.
  return {
      // Like the 9iR2 block: one token of three 20-byte literals, every row
      // a reference to it.
      {"one three-column token referenced by every row",
       threeText,
       {{2, {Literal(Repeated(20, 'A')), Literal(Repeated(20, 'B')), Literal(Repeated(20, 'C'))}}},
       {Row({Token(0)}), Row({Token(0)})},
       {{Letter(20, 'A'), Letter(20, 'B'), Letter(20, 'C')},
        {Letter(20, 'A'), Letter(20, 'B'), Letter(20, 'C')}}},
      {"single-column tokens mixed with literals",
       {Col(kNumber, 1), Col(kVarchar, 2), Col(kVarchar, 3)},
       {{2, {Literal(Ascii("SALES"))}}, {1, {Literal(Raw({0xC1, 0x0B}))}}},
       {Row({Literal(Raw({0xC1, 0x02})), Token(0), Literal(Ascii("x"))}),
        Row({Token(1), Literal(Ascii("ops")), Token(0)})},
       {{"1", "SALES", "x"}, {"10", "ops", "SALES"}}},
      {"tokens made of other tokens, a NULL inside a token",
       {Col(kVarchar, 1), Col(kVarchar, 2), Col(kVarchar, 3), Col(kVarchar, 4),
        Col(kVarchar, 5)},
       {{2, {Literal(Ascii("A"))}},
        {1, {Token(0), Literal(Ascii("B"))}},
        {1, {Token(1), NullItem(), Token(0)}}},
       {Row({Token(2), Literal(Ascii("z"))})},
       {{"A", "B", "<NULL>", "A", "z"}}},
      {"a token referring to a later token",
       threeText,
       {{1, {Token(1), Literal(Ascii("after"))}}, {1, {Literal(Ascii("later"))}}},
       {Row({Token(0)})},
       {{"later", "after", "<NULL>"}}},
      {"NULL items and trailing columns not stored",
       {Col(kVarchar, 1), Col(kVarchar, 2), Col(kVarchar, 3), Col(kVarchar, 4)},
       {},
       {Row({NullItem(), Literal(Ascii("q"))}), Row({})},
       {{"<NULL>", "q", "<NULL>", "<NULL>"}, {"<NULL>", "<NULL>", "<NULL>", "<NULL>"}}},
      {"the longest short literal and a long one",
       {Col(kRaw, 1), Col(kRaw, 2)},
       {{1, {Literal(Repeated(300, 0xAB))}}},
       {Row({Literal(Repeated(49, 0x01)), Token(0)})},
       {{HexOf(49, "01"), HexOf(300, "AB")}}},
      {"definitions find their values by SEGCOL#",
       {Col(kVarchar, 3), Col(kVarchar, 1)},
       {{1, {Literal(Ascii("one")), Literal(Ascii("two"))}}},
       {Row({Token(0), Literal(Ascii("three"))})},
       {{"three", "one"}}},
      {"deleted rows and pieces without the head bit are not rows",
       threeText,
       {{1, {Literal(Ascii("t"))}}},
       {Row({Token(0)}, 0x3C), Row({Literal(Ascii("live"))}), Row({Token(0)}, 0x04)},
       {{"live", "<NULL>", "<NULL>"}}},
  };
}

// Every case runs in every block size and byte order, under both MSSM and ASSM space management.
// That makes 2 × formats images, each holding all the cases.
TEST(WalkerCompressed, RowsExpandThroughTheSymbolTableInEveryFormat) {
  const auto cases = Cases();
  for (const Format& format : AllFormats()) {
    for (bool assm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (assm ? " ASSM" : " MSSM"));
      // The image is sized for one block per case, starting at block 2.
      oragen::DatafileImage image(Design(format.blockSize, format.bigEndian, assm,
                                         static_cast<std::uint32_t>(2 + cases.size())));
      for (std::size_t c = 0; c < cases.size(); ++c) {
        oragen::CompressedBlockLayout block;
        block.dataObject = kObject;
        // Even cases get four fcls entries and odd cases get none. The table directory then sits
        // at two different offsets in each format, 8 header bytes plus 2 per entry.
        block.fclsEntries = static_cast<std::uint8_t>(c % 2 == 0 ? 4 : 0);
        block.tokens = cases[c].tokens;
        block.rows = cases[c].rows;
        // Case c goes to block 2 + c, the same number the read below passes.
        oragen::PutCompressedBlock(image, static_cast<std::uint32_t>(2 + c), block);
      }
      TempDir dir;
      // The file is opened once, after every block is written. Each case then reads only its own
      // block with a fresh Walk and report.
      const DatafileSet files = OpenImages(dir, {&image});
      for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        Walk walk(cases[c].columns, &files);
        ReadReport report;
        walk.context.report = &report;
        ReadTableBlockRows(walk.context, kObject, kObject, static_cast<std::int64_t>(2 + c), 0);
        EXPECT_EQ(walk.sink.grid, cases[c].expected);
        // Only delivered rows count here. In the last case the rows with flags 0x3C and 0x04 give
        // nothing, so the count is 1 and not 3.
        EXPECT_EQ(report.rowsDelivered, static_cast<std::int64_t>(cases[c].expected.size()));
        // No case here has a damaged symbol table, so any count would mean a good table was
        // rejected.
        EXPECT_EQ(report.unreadableSymbolTables, 0);
      }
    }
  }
}

// A dump record holds each column's stored bytes: a compressed row gives the
// record a plain row of the same values gives.
TEST(WalkerCompressed, DumpRecordsMatchAPlainBlock) {
  // Four columns, while the plain block's second row stores only two values. Token(1) expands to
  // C1 03 and then Token(0)'s SALES, also two values, so both records leave the trailing columns
  // unstored in the same way.
  const std::vector<Trdsyscolumns> columns = {Col(kNumber, 1), Col(kVarchar, 2), Col(kVarchar, 3),
                                              Col(kVarchar, 4)};
  for (const Format& format : AllFormats()) {
    SCOPED_TRACE(FormatName(format));
    oragen::DatafileImage image(Design(format.blockSize, format.bigEndian, false, 4));
    oragen::CompressedBlockLayout compressed;
    compressed.dataObject = kObject;
    compressed.tokens = {{2, {Literal(Ascii("SALES"))}},
                         {1, {Literal(Raw({0xC1, 0x03})), Token(0)}}};
    // The first row mixes a literal, a token, an explicit NULL and a literal, matching the plain
    // row's four stored values item for item.
    compressed.rows = {Row({Literal(Raw({0xC1, 0x02})), Token(0), NullItem(), Literal(Ascii("a"))}),
                       Row({Token(1)})};
    oragen::PutCompressedBlock(image, 2, compressed);
    oragen::HeapBlockLayout plain;
    plain.dataObject = kObject;
    plain.tables = {{oragen::WholeRow({Raw({0xC1, 0x02}), Ascii("SALES"), oragen::Null(),
                                       Ascii("a")}),
                     oragen::WholeRow({Raw({0xC1, 0x03}), Ascii("SALES")})}};
    oragen::PutHeapBlock(image, 3, plain);
    TempDir dir;
    const DatafileSet files = OpenImages(dir, {&image});
    // records[0] holds the compressed block's dump and records[1] the plain block's. Each read
    // uses its own Walk so the sinks don't mix.
    std::vector<std::vector<std::vector<std::uint8_t>>> records;
    for (const std::int64_t block : {2, 3}) {
      Walk walk(columns, &files);
      walk.context.dumpRecords = true;
      ReadTableBlockRows(walk.context, kObject, kObject, block, 0);
      records.push_back(walk.sink.records);
    }
    // This guards the equality below: two empty record lists would compare equal without proving
    // anything.
    ASSERT_EQ(records[0].size(), 2u);
    EXPECT_EQ(records[0], records[1]);
  }
}

// With the deleted-rows request a compressed block gives its whole deleted
// rows, expanded the same way, and nothing else.
// Where a piece in a compressed block keeps its next address is not known:
// a row chained or migrated out of one, or into one, is counted as lost with
// its reason, never read from misparsed bytes.
TEST(WalkerCompressed, ChainsThroughCompressedBlocksAreLostNotMisread) {
  // A little-endian 8K file under MSSM, holding a compressed block 2 and a plain block 3.
  oragen::DatafileImage image(Design(8192, false, false, 5));
  oragen::CompressedBlockLayout compressed;
  compressed.dataObject = kObject;
  compressed.tokens = {{1, {Literal(Ascii("t"))}}};
  // Slot 0 is the only row with the default whole-row flag. Slots 1 to 3 carry other flags, and
  // the grid below expects none of them.
  compressed.rows = {Row({Literal(Ascii("whole"))}), Row({Token(0)}, 0x28), Row({}, 0x20),
                     Row({Literal(Ascii("tail"))}, 0x04)};
  oragen::PutCompressedBlock(image, 2, compressed);
  oragen::HeapBlockLayout plain;
  plain.dataObject = kObject;
  // The plain head chains to file 1 block 2 slot 3, the "tail" piece inside the compressed block.
  // The walk doesn't parse that piece, so the head's second column becomes a lost marker that
  // names the compressed block as the reason.
  plain.tables = {{oragen::ChainedPiece(true, false, {oragen::layout::Rdba(1, 2), 3},
                                        {Ascii("head")})}};
  oragen::PutHeapBlock(image, 3, plain);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1), Col(kVarchar, 2)}, &files);
  ReadReport report;
  walk.context.report = &report;
  // Both blocks are read through one Walk and one report, in the order 2 then 3, so the grid and
  // the counts below cover both blocks together.
  ReadTableBlockRows(walk.context, kObject, kObject, 2, 0);
  ReadTableBlockRows(walk.context, kObject, kObject, 3, 0);
  EXPECT_EQ(walk.sink.grid,
            (Rows{{"whole", "<NULL>"},
                  {"head", "<lost: row chain broken after the head at file 1 block 3 slot 0: "
                           "file 1 block 2 slot 3: the piece there is in a compressed block>"}}));
  EXPECT_EQ(report.unexpandableRows, 2);  // the chained head and the migrated stub
  EXPECT_EQ(report.brokenChains, 1);
  EXPECT_EQ(report.chainedPieces, 1);
  EXPECT_TRUE(report.lostAny());
}

TEST(WalkerCompressed, DeletedRowsOnRequest) {
  // A big-endian 8K file under ASSM, holding a single compressed block.
  oragen::DatafileImage image(Design(8192, true, true, 4));
  oragen::CompressedBlockLayout block;
  block.dataObject = kObject;
  block.tokens = {{2, {Literal(Ascii("kept"))}}};
  // Three rows: a live row, a deleted row whose token 0 exists, and a deleted row that names token
  // 4, which the one-token table doesn't have.
  block.rows = {Row({Token(0), Literal(Ascii("live"))}),
                Row({Token(0), Literal(Ascii("gone"))}, 0x3C), Row({Token(4)}, 0x3C)};
  oragen::PutCompressedBlock(image, 2, block);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1), Col(kVarchar, 2)}, &files);
  ReadReport report;
  walk.context.report = &report;
  // With deletedRows on, the grid expects only the deleted row that expands. The live row is left
  // out, and the deleted row whose token is missing is counted instead of delivered.
  walk.context.deletedRows = true;
  ReadTableBlockRows(walk.context, kObject, kObject, 2, 0);
  EXPECT_EQ(walk.sink.grid, (Rows{{"kept", "gone"}}));
  EXPECT_EQ(report.overwrittenDeleted, 1);  // the one whose token is missing
}

// A segment of compressed and plain blocks read through the engine, its blocks
// listed from the segment header's extent map and from the files' block maps.
TEST(WalkerCompressed, SegmentReadsTheSameInBothListings) {
  // File number 5, so the segment header's extent and the table's header address name file 5.
  oragen::DatafileLayout design = Design(4096, true, false, 12);
  design.fileNo = 5;
  oragen::DatafileImage image(design);
  image.putSegmentHeader(
      {.blockNo = 2, .dataObject = static_cast<std::uint32_t>(kObject), .extents = {{5, 2, 6}}});
  oragen::CompressedBlockLayout first;
  first.dataObject = kObject;
  first.tokens = {{2, {Literal(Ascii("north")), Literal(Raw({0xC1, 0x02}))}}};
  first.rows = {Row({Literal(Ascii("a")), Token(0)}), Row({Literal(Ascii("b")), Token(0)})};
  // Block 3 is compressed, with one token of two items that each row references after its own
  // literal: "a" and "b", then north and 1.
  oragen::PutCompressedBlock(image, 3, first);
  oragen::HeapBlockLayout plain;
  plain.dataObject = kObject;
  plain.tables = {{oragen::WholeRow({Ascii("c"), Ascii("south")})}};
  // Block 4 is plain and stores two values, so its third column, a NUMBER, shows "<NULL>".
  oragen::PutHeapBlock(image, 4, plain);
  // Block 5 is a copy of block 3 whose two tokens refer to each other. That makes one unreadable
  // symbol table, and the block gives no rows.
  oragen::CompressedBlockLayout cycle = first;
  cycle.tokens = {{1, {Token(1)}}, {1, {Token(0)}}};
  oragen::PutCompressedBlock(image, 5, cycle);
  oragen::CompressedBlockLayout archive = first;
  archive.compressionFlags = 0x20;  // R without C: columnar
  // Block 6 is counted under archiveCompressed. Blocks 5 and 6 are the two lost blocks that both
  // listings must report.
  oragen::PutCompressedBlock(image, 6, archive);

  TempDir dir;
  const std::string path = dir.file("f0.dbf");
  image.writeTo(path);
  DatafileSet files;
  // The DatafileSet is filled by hand: block size 4096 and byte swapping to match the big-endian
  // design the image was built with.
  files.blockSize = 4096;
  files.byteSwap = true;
  auto opened = ReadOnlyFile::Open(path);
  ASSERT_TRUE(opened.ok());
  Trddatafile file;
  file.stream = std::move(opened.value());
  // The block count comes from the file's size in the set's block size.
  file.blockCount = BlockCountFor(file.stream.size(), files.blockSize);
  files.dataFiles.push_back(std::move(file));
  // Builds the files' block maps, which the fromSegmentHeaders=false pass below lists the table's
  // blocks from.
  ScanBlockMap(files, 0, false, ScanOptions{}, ScanEvents{});

  TableToRead table;
  table.name = "T";
  table.objectNo = kObject;
  table.dataObjectNo = kObject;
  table.headerFile = 5;
  table.headerBlock = 2;
  table.columns = {Col(kVarchar, 1), Col(kVarchar, 2), Col(kNumber, 3)};
  const EventLog log(dir.file("log"));
  // Each pass gets a fresh report and block list. Both listings must give the same three rows, in
  // block order, and the same counts.
  for (const bool fromSegmentHeaders : {true, false}) {
    SCOPED_TRACE(fromSegmentHeaders ? "segment header" : "block maps");
    ReadReport report;
    BlockSelection selection;
    selection.fromSegmentHeaders = fromSegmentHeaders;
    std::vector<std::int64_t> blocks;
    ASSERT_TRUE(ListTableBlocks(files, table, selection, log, report, blocks).ok());
    KeptRowsSink sink;
    ASSERT_TRUE(ReadTableRows(files, table, blocks, RowReadSettings{}, log, report, sink).ok());
    EXPECT_EQ(test_util::DisplayRows(sink.rows), (Rows{{"a", "north", "1"}, {"b", "north", "1"}, {"c", "south", "<NULL>"}}));
    EXPECT_EQ(report.unreadableSymbolTables, 1);
    EXPECT_EQ(report.archiveCompressed, 1);
    EXPECT_EQ(report.lostBlocks(), 2);
    // The count must show in the readable summary and in the JSON form both.
    EXPECT_NE(report.summary().find("1 unreadable symbol table"), std::string::npos)
        << report.summary();
    EXPECT_NE(report.json().find("\"unreadableSymbolTables\":1"), std::string::npos);
  }
}

// Every case writes its tokens and rows into block 2 and may damage the file's bytes afterwards.
// The counts give what the report must hold after one read of that block.
struct DamageCase {
  const char* name;
  std::vector<SymbolToken> tokens;
  std::vector<CompressedRow> rows;
  // Damages the written file, given the block's layout; may be empty.
  std::function<void(const std::string& path, const oragen::RowBlockLayout&, std::uint32_t blockSize,
                     oragen::Endian)>
      damage;
  Rows expected;
  std::int64_t unreadableSymbolTables;
  std::int64_t unexpandableRows;  // rows that name a token that is not there
};

std::vector<DamageCase> DamageCases() {
  // Must match the block number the test writes the compressed block to.
  constexpr std::uint32_t kBlock = 2;
  // Turns an offset within block 2 into a file offset. For example, with 2048-byte blocks, offset
  // 10 becomes 2 × 2048 + 10 = 4106.
  const auto at = [](std::uint32_t blockSize, std::size_t offset) {
    return std::uint64_t{kBlock} * blockSize + offset;
  };
  // One intact row. An empty expected grid then shows that a bad symbol table drops the whole
  // block, not just a row.
  const std::vector<CompressedRow> goodRow = {Row({Literal(Ascii("ok"))})};
  return {
      {"two tokens in a cycle", {{1, {Token(1)}}, {1, {Token(0)}}}, goodRow, {}, {}, 1, 0},
      {"a token referring to itself", {{1, {Literal(Ascii("x")), Token(0)}}}, goodRow, {}, {}, 1, 0},
      {"a token referring to a missing token", {{1, {Token(7)}}}, goodRow, {}, {}, 1, 0},
      {"a token's literal reaching past the block",
       {{1, {Literal(Ascii("abc"))}}},
       goodRow,
       [at](const std::string& path, const oragen::RowBlockLayout& layout, std::uint32_t size,
            oragen::Endian) {
         // The long-literal marker with a length of 0xFFFF.
         oragen::SetFileBytes(path, at(size, layout.rows[0].offset + 2), Raw({0xFA, 0xFF, 0xFF}));
       },
       {},
       1,
       0},
      {"an undefined item byte in a token",
       {{1, {Literal(Ascii("abc"))}}},
       goodRow,
       [at](const std::string& path, const oragen::RowBlockLayout& layout, std::uint32_t size,
            oragen::Endian) {
         // Writes 0xFC at the same offset in the token row where the long-literal case puts its
         // marker.
         oragen::SetFileBytes(path, at(size, layout.rows[0].offset + 2), Raw({0xFC}));
       },
       {},
       1,
       0},
      {"a token slot pointing at the block's last byte (symbol table cut short)",
       {{1, {Literal(Ascii("abc"))}}},
       goodRow,
       [at](const std::string& path, const oragen::RowBlockLayout& layout, std::uint32_t size,
            oragen::Endian endian) {
         // Slot values are taken from the data header, so this is the distance from there to the
         // block's last byte. For example, a 2048-byte block with its data header at 100 gives
         // 1947.
         const auto offset = static_cast<std::uint16_t>(size - 1 - layout.dataHeader);
         const std::uint8_t hi = static_cast<std::uint8_t>(offset >> 8);
         const std::uint8_t lo = static_cast<std::uint8_t>(offset & 0xFF);
         // Slot 0 is the token's slot. Its new offset is written high byte first only in
         // big-endian images.
         oragen::SetFileBytes(path, at(size, layout.slotAt(0)),
                              endian == oragen::Endian::kBig ? std::vector<std::uint8_t>{hi, lo}
                                                             : std::vector<std::uint8_t>{lo, hi});
       },
       {},
       1,
       0},
      {"three tables instead of two",
       {{1, {Literal(Ascii("abc"))}}},
       goodRow,
       [at](const std::string& path, const oragen::RowBlockLayout& layout, std::uint32_t size,
            oragen::Endian) { oragen::SetFileBytes(path, at(size, layout.dataHeader + 1), Raw({3})); },
       {},
       1,
       0},
      {"a row referring to a missing token: only that row is lost",
       {{1, {Literal(Ascii("t"))}}},
       {Row({Token(3)}), Row({Token(0)}), Row({Literal(Ascii("x")), Literal(Ascii("more"))})},
       [at](const std::string& path, const oragen::RowBlockLayout& layout, std::uint32_t size,
            oragen::Endian) {
         // The last row's second literal now claims 0xFFF0 bytes, past the block.
         const auto& row = layout.rows[3];
         // layout.rows lists the token row first, so rows[3] is the third data row, holding "x"
         // and "more". With the first data row naming the absent token 3, only "t" survives, and
         // both bad rows count as unexpandable while the symbol table itself stays readable.
         oragen::SetFileBytes(path, at(size, row.offset + 5), Raw({0xFA, 0xFF, 0xF0}));
       },
       {{"t"}},
       0,
       2},
  };
}

TEST(WalkerCompressed, DamagedSymbolTablesSkipTheBlockAndAreCounted) {
  // A small little-endian format and a large big-endian one, so the slot case writes in both byte
  // orders.
  for (const Format& format : {Format{2048, false}, Format{8192, true}}) {
    for (const DamageCase& c : DamageCases()) {
      SCOPED_TRACE(FormatName(format) + ": " + c.name);
      oragen::DatafileImage image(Design(format.blockSize, format.bigEndian, false, 4));
      oragen::CompressedBlockLayout block;
      block.dataObject = kObject;
      block.tokens = c.tokens;
      block.rows = c.rows;
      // The returned layout gives the row and slot offsets that the damage functions write at.
      const oragen::RowBlockLayout layout = oragen::PutCompressedBlock(image, 2, block);
      TempDir dir;
      const std::string path = dir.file("f0.dbf");
      image.writeTo(path);
      if (c.damage) {
        c.damage(path, layout, format.blockSize, image.design().endian());
        // The checksum is recomputed after the damage, so the block is judged on its symbol table
        // and not turned away as torn.
        oragen::FixFileBlockChecksum(path, format.blockSize, 2);
      }
      DatafileSet files;
      files.blockSize = static_cast<std::int32_t>(format.blockSize);
      files.byteSwap = format.bigEndian;
      auto opened = ReadOnlyFile::Open(path);
      ASSERT_TRUE(opened.ok());
      Trddatafile file;
      file.stream = std::move(opened.value());
      file.blockCount = BlockCountFor(file.stream.size(), files.blockSize);
      files.dataFiles.push_back(std::move(file));
      Walk walk({Col(kVarchar, 1)}, &files);
      ReadReport report;
      walk.context.report = &report;
      ReadTableBlockRows(walk.context, kObject, kObject, 2, 0);
      EXPECT_EQ(walk.sink.grid, c.expected);
      EXPECT_EQ(report.unreadableSymbolTables, c.unreadableSymbolTables);
      EXPECT_EQ(report.unexpandableRows, c.unexpandableRows);
    }
  }
}

// Every byte of a compressed block flipped, and the block cut at every
// length: the walk never reads outside the image (the sanitizer runs check
// it) and never gives more rows than the block holds.
TEST(WalkerCompressed, HostileImagesNeverGiveExtraRows) {
  const oragen::DatafileLayout design = Design(2048, false);
  oragen::DatafileImage image(design);
  oragen::CompressedBlockLayout block;
  block.dataObject = kObject;
  block.tokens = {{2, {Literal(Ascii("ab")), NullItem()}}, {1, {Token(0), Literal(Repeated(60, 'z'))}}};
  block.rows = {Row({Token(1), Literal(Ascii("r"))}), Row({Literal(Ascii("s")), Token(0)})};
  oragen::PutCompressedBlock(image, 2, block);
  // An untouched copy of block 2's bytes. Every flip and cut below starts from it.
  const std::vector<std::uint8_t> clean = image.block(2);
  const std::vector<Trdsyscolumns> columns = {Col(kVarchar, 1), Col(kVarchar, 2), Col(kVarchar, 3),
                                              Col(kVarchar, 4)};
  BlockPlace place;
  place.blockNo = 2;
  {
    // A Walk with no files. WalkTableBlockImage reads the given bytes, so no datafile is opened.
    Walk walk(columns);
    WalkTableBlockImage(walk.context, clean, place, kObject, kObject, 0);
    // Row 1: Token(1) gives Token(0) (ab and NULL) and then the 60 z's, and then r. Row 2: s, then
    // Token(0) (ab and NULL), and a fourth column not stored.
    ASSERT_EQ(walk.sink.grid, (Rows{{"ab", "<NULL>", Letter(60, 'z'), "r"},
                                    {"s", "ab", "<NULL>", "<NULL>"}}));
  }
  // Every offset is tried, header bytes included. A flip may lose rows but never adds to the two
  // the clean block gives.
  for (std::size_t offset = 0; offset < clean.size(); ++offset) {
    std::vector<std::uint8_t> flipped = clean;
    oragen::FlipByte(flipped, offset);
    Walk walk(columns);
    WalkTableBlockImage(walk.context, flipped, place, kObject, kObject, 0);
    ASSERT_LE(walk.sink.grid.size(), 2u) << "flipped at " << offset;
  }
  for (std::size_t length = 0; length < clean.size(); ++length) {
    Walk walk(columns);
    // Passes only the first length bytes, from an empty image up to one byte short of the whole
    // block.
    WalkTableBlockImage(walk.context, Bytes(clean.data(), length), place, kObject, kObject, 0);
    ASSERT_LE(walk.sink.grid.size(), 2u) << "cut at " << length;
  }
}

}  // namespace
}  // namespace kestrel::walker_test

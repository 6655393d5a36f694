// The row shapes a data block holds, walked from builder-made datafiles in
// every block size, both byte orders and both kinds of space management.
#include <gtest/gtest.h>

#include "oragen/values.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::ColumnValue;
using oragen::Null;
using oragen::Raw;
using oragen::RowLayout;

// Row address in file 4, block 77, slot 3. The heap cases open only one image, so every chain that
// points here breaks.
const oragen::RowAddress kElsewhere{oragen::layout::Rdba(4, 77), 3};

// How the grid shows a value lost where the chain of the head at file 1,
// block headBlock, slot 0 broke into kElsewhere's file, which is not open.
std::string LostInFileFour(int headBlock) {
  // The cell text is compared whole, so this must match the walker's message word for word;
  // headBlock is the block the case was put in.
  return "<lost: row chain broken after the head at file 1 block " + std::to_string(headBlock) +
         " slot 0: file 4 block 77 slot 3: file 4 is not open>";
}

// One heap block's rows, the definitions that read them, the ITL count of its header and the grid
// rows expected back.
struct HeapCase {
  const char* name;
  std::vector<Trdsyscolumns> columns;
  std::uint16_t itlCount;
  std::vector<RowLayout> rows;
  Rows expected;
};

// Builds expected hex text, such as 300 copies of AB for 300 bytes of 0xAB.
std::string RepeatedText(std::size_t count, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// Forces the long length form on every value of the row, so even xyz is stored behind FE.
RowLayout WithLongPrefixes(RowLayout row) {
  row.longPrefixes = true;
  return row;
}

std::vector<HeapCase> HeapCases() {
  const std::vector<Trdsyscolumns> numberVarchar = {Col(kNumber, 1), Col(kVarchar, 2),
                                                    Col(kVarchar, 3), Col(kNumber, 4)};
  const std::vector<Trdsyscolumns> fiveRaw = {Col(kRaw, 1), Col(kRaw, 2), Col(kRaw, 3),
                                              Col(kRaw, 4), Col(kRaw, 5)};
  const oragen::ValueBytes long300 = Repeated(300, 0xAB);
  // Case c is put in block 2 + c, so the migrated head, the third case, reports block 4 in its
  // lost text, and the chained head, the fourth case, reports block 5. Per the expected grids, the
  // number bytes C1 02 and C1 04 show as 1 and 3.
  return {
      {"number, stored NULL, text and a trailing NULL",
       numberVarchar,
       2,
       {oragen::WholeRow({Raw({0xC1, 0x02}), Null(), Ascii("AB"), Null()})},
       {{"1", "<NULL>", "AB", "<NULL>"}}},
      {"deleted row between two live ones",
       numberVarchar,
       3,
       {oragen::WholeRow({Raw({0xC1, 0x02})}), oragen::DeletedRow({Raw({0xC1, 0x03})}),
        oragen::WholeRow({Raw({0xC1, 0x04})})},
       {{"1", "<NULL>", "<NULL>", "<NULL>"}, {"3", "<NULL>", "<NULL>", "<NULL>"}}},
      // Heads whose pieces lie in a file that is not open: the row is what
      // the head holds, the rest lost; pieces without the head bit are never
      // rows of their own.
      {"migrated head into a file not open; a moved piece is not a row",
       numberVarchar,
       1,
       {oragen::MigratedHead(kElsewhere),
        oragen::MovedPiece(kElsewhere, {Raw({0xC1, 0x0B}), Ascii("moved")})},
       {Rows::value_type(4, LostInFileFour(4))}},
      {"chained head into a file not open; its other pieces are not rows",
       numberVarchar,
       2,
       {oragen::ChainedPiece(true, false, kElsewhere, {Raw({0xC1, 0x02})}),
        oragen::ChainedPiece(false, false, kElsewhere, {Ascii("mid")}),
        oragen::ChainedPiece(false, true, {}, {Ascii("end")})},
       {{"1", LostInFileFour(5), LostInFileFour(5), LostInFileFour(5)}}},
      {"two stored columns read by five definitions",
       fiveRaw,
       2,
       {oragen::WholeRow({Raw({0x01}), Raw({0x02, 0x03})})},
       {{"01", "0203", "<NULL>", "<NULL>", "<NULL>"}}},
      {"long prefixes: 300 bytes and a short value behind FE",
       {Col(kRaw, 1), Col(kVarchar, 2)},
       2,
       {WithLongPrefixes(oragen::WholeRow({long300, Ascii("xyz")}))},
       {{RepeatedText(300, "AB"), "xyz"}}},
      {"ROWID and object columns are NULL whatever is stored; a LOB is its locator's data",
       {Col(113, 1), Col(69, 2), Col(121, 3), Col(kRaw, 4)},
       2,
       {oragen::WholeRow({oragen::EncodeLobLocator({.clob = false, .data = {0x01, 0xAB}}),
                          Raw({0x02}), Raw({0x03}), Raw({0x04})})},
       {{"01AB", "<NULL>", "<NULL>", "04"}}},
      {"definitions find their values by SEGCOL#",
       {Col(kRaw, 3), Col(kRaw, 1), Col(kRaw, 3)},
       2,
       {oragen::WholeRow({Raw({0x11}), Raw({0x22}), Raw({0x33})})},
       {{"33", "11", "33"}}},
      {"many ITLs, rows in slot order, stored NULL kept",
       {Col(kVarchar, 1), Col(kVarchar, 2)},
       9,
       {oragen::WholeRow({Ascii("r0"), Ascii("a")}), oragen::WholeRow({Null(), Ascii("b")}),
        oragen::WholeRow({Ascii("r2")})},
       {{"r0", "a"}, {"<NULL>", "b"}, {"r2", "<NULL>"}}},
  };
}

TEST(WalkerRows, HeapShapesInEveryFormat) {
  const auto cases = HeapCases();
  for (const Format& format : AllFormats()) {
    for (bool assm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (assm ? " ASSM" : " MSSM"));
      // blockCount leaves room for one block per case from block 2 on, all under data object 900.
      oragen::DatafileImage image(Design(format.blockSize, format.bigEndian, assm,
                                         static_cast<std::uint32_t>(2 + cases.size())));
      for (std::size_t c = 0; c < cases.size(); ++c) {
        oragen::HeapBlockLayout heap;
        heap.dataObject = 900;
        heap.itlCount = cases[c].itlCount;
        heap.tables = {cases[c].rows};
        oragen::PutHeapBlock(image, static_cast<std::uint32_t>(2 + c), heap);
      }
      TempDir dir;
      // All cases share one opened set, and the walker reaches each case's block through it.
      const DatafileSet files = OpenImages(dir, {&image});
      for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        Walk walk(cases[c].columns, &files);
        // Table index 0: these heap blocks hold a single table.
        EXPECT_EQ(ReadTableBlockRows(walk.context, 900, 900, static_cast<std::int64_t>(2 + c), 0),
                  0);
        EXPECT_EQ(walk.sink.grid, cases[c].expected);
      }
    }
  }
}

// A cluster block: table 0 holds the key rows, tables 1 and 2 member rows that
// name their key row by slot.
TEST(WalkerRows, ClusterTablesTakeKeyColumnsFromTheirKeyRow) {
  for (const Format& format : AllFormats()) {
    SCOPED_TRACE(FormatName(format));
    oragen::DatafileImage image(Design(format.blockSize, format.bigEndian));
    oragen::HeapBlockLayout cluster;
    cluster.dataObject = 20;  // the cluster's data object, shared by its tables
    // Key values C1 0B and C1 15 show as 10 and 20. Member b names key slot 1 and member a names
    // key slot 0, so their rows carry 20 and 10 before their own values, in slot order.
    cluster.tables = {
        {oragen::KeyRow({Raw({0xC1, 0x0B})}), oragen::KeyRow({Raw({0xC1, 0x15})})},
        {oragen::ClusterRow(1, {Ascii("b")}), oragen::ClusterRow(0, {Ascii("a")})},
        {oragen::ClusterRow(0, {Ascii("x"), Ascii("y")})},
    };
    oragen::PutHeapBlock(image, 2, cluster);
    TempDir dir;
    const DatafileSet files = OpenImages(dir, {&image});

    Walk first({Col(kNumber, 1), Col(kVarchar, 2)}, &files);
    ReadTableBlockRows(first.context, 20, 20, 2, 1);
    EXPECT_EQ(first.sink.grid, (Rows{{"20", "b"}, {"10", "a"}}));

    Walk second({Col(kNumber, 1), Col(kVarchar, 2), Col(kVarchar, 3), Col(kVarchar, 4)}, &files);
    // Table 2's single row stores two values; the fourth definition has nothing stored and is
    // NULL.
    ReadTableBlockRows(second.context, 21, 20, 2, 2);
    EXPECT_EQ(second.sink.grid, (Rows{{"10", "x", "y", "<NULL>"}}));

    Walk absent({Col(kNumber, 1)}, &files);
    // The block has tables 0 to 2 only, so table index 3 yields no rows.
    ReadTableBlockRows(absent.context, 22, 20, 2, 3);
    EXPECT_TRUE(absent.sink.grid.empty());
  }
}

// A cluster member row chained into another block of the cluster: its key
// columns come from the key row in the head's block, the rest from its pieces.
TEST(WalkerRows, ChainedClusterMemberRowFollowsItsPieces) {
  for (const Format& format : AllFormats()) {
    SCOPED_TRACE(FormatName(format));
    oragen::DatafileImage image(Design(format.blockSize, format.bigEndian));
    // The head piece sits in cluster block 2 and chains to block 3, slot 0. As a member of key
    // slot 1, its key column comes from key row 20, while its other values lie in both blocks.
    RowLayout head = oragen::ChainedPiece(true, false, {oragen::layout::Rdba(1, 3), 0},
                                          {Ascii("p")});
    head.flags |= oragen::rowflag::kClusterMember;
    head.clusterKeySlot = 1;
    oragen::HeapBlockLayout cluster;
    cluster.dataObject = 20;
    cluster.tables = {{oragen::KeyRow({Raw({0xC1, 0x0B})}), oragen::KeyRow({Raw({0xC1, 0x15})})},
                      {head, oragen::ClusterRow(0, {Ascii("whole")})}};
    oragen::PutHeapBlock(image, 2, cluster);
    oragen::HeapBlockLayout rest;
    rest.dataObject = 20;
    // Block 3 holds the last piece, q and r, and no key rows of its own.
    rest.tables = {{oragen::ChainedPiece(false, true, {}, {Ascii("q"), Ascii("r")})}};
    oragen::PutHeapBlock(image, 3, rest);
    TempDir dir;
    const DatafileSet files = OpenImages(dir, {&image});

    Walk walk({Col(kNumber, 1), Col(kVarchar, 2), Col(kVarchar, 3), Col(kVarchar, 4)}, &files);
    // The report counts chained rows and losses; with both blocks in the set, one chain is
    // followed and nothing is lost.
    ReadReport report;
    walk.context.report = &report;
    ReadTableBlockRows(walk.context, 21, 20, 2, 1);
    EXPECT_EQ(walk.sink.grid, (Rows{{"20", "p", "q", "r"}, {"10", "whole", "<NULL>", "<NULL>"}}));
    EXPECT_EQ(report.chainedRows, 1);
    EXPECT_FALSE(report.lostAny()) << report.summary();
  }
}

TEST(WalkerRows, IndexOrganizedLeafRows) {
  for (const Format& format : AllFormats()) {
    for (bool assm : {false, true}) {
      SCOPED_TRACE(FormatName(format) + (assm ? " ASSM" : " MSSM"));
      oragen::DatafileImage image(Design(format.blockSize, format.bigEndian, assm));
      oragen::IotLeafLayout leaf;
      leaf.dataObject = 30;
      leaf.itlCount = 2;
      leaf.keyCount = 2;
      // A key count of 2 splits each leaf row into two key values and the row piece behind them.
      oragen::IotRowLayout marked{{Raw({0xC1, 0x02}), Ascii("k")}, oragen::WholeRow({Ascii("v")})};
      oragen::IotRowLayout wrongMarker = marked;
      // Only the marker differs from the first row, and the grid shows no row for it.
      wrongMarker.marker = 3;
      oragen::IotRowLayout deleted{{Raw({0xC1, 0x03}), Ascii("d")},
                                   oragen::DeletedRow({Ascii("gone")})};
      oragen::IotRowLayout moved{{Raw({0xC1, 0x04}), Null()},
                                 oragen::MovedPiece(kElsewhere, {Null(), Ascii("w")})};
      leaf.rows = {marked, wrongMarker, deleted, moved};
      oragen::PutIotLeafBlock(image, 3, leaf);
      TempDir dir;
      const DatafileSet files = OpenImages(dir, {&image});

      Walk walk(
          {Col(kNumber, 1), Col(kVarchar, 2), Col(kVarchar, 3), Col(kVarchar, 4), Col(kVarchar, 5)},
          &files);
      // The expected grid keeps the first row and the moved row. The moved row's key C1 04 shows
      // as 3, and its piece values fill definitions 3 and 4. The wrong-marker and deleted rows
      // give nothing.
      EXPECT_EQ(ReadIotBlockRows(walk.context, 30, 30, 3, 7), 0);
      EXPECT_EQ(walk.sink.grid, (Rows{{"1", "k", "v", "<NULL>", "<NULL>"},
                                      {"3", "<NULL>", "<NULL>", "w", "<NULL>"}}));
    }
  }
}

// Many generated rows packed into as many blocks as they need: walking every
// block gives each row once, in order.
TEST(WalkerRows, FilledTableBlocksGiveEveryRowOnce) {
  // A 2048-byte big-endian ASSM image with 64 blocks for a fill that starts at block 2.
  oragen::DatafileImage image(Design(2048, true, true, 64));
  oragen::TableFill fill;
  fill.dataObject = 77;
  fill.rowCount = 500;
  fill.makeRow = [](std::uint64_t rowNo) {
    std::vector<ColumnValue> columns = {Ascii("row" + std::to_string(rowNo))};
    // Every third row gets a second value of rowNo % 200 bytes, so row sizes vary; row 0's extra
    // value is empty.
    if (rowNo % 3 == 0) columns.push_back(Repeated(rowNo % 200, 0x42));
    return oragen::WholeRow(columns);
  };
  // Returns how many blocks, from block 2 on, the 500 rows took.
  const std::uint32_t blocks = oragen::FillTableBlocks(image, 2, fill);
  // More than ten blocks means rows span many blocks, and 2 + blocks must stay within the 64-block
  // image.
  ASSERT_GT(blocks, 10u);
  ASSERT_LE(2 + blocks, 64u);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1)}, &files);
  // Walking the blocks in order into one sink must give the rows in fill order, none repeated or
  // dropped. Only the first value is read.
  for (std::uint32_t b = 0; b < blocks; ++b) ReadTableBlockRows(walk.context, 77, 77, 2 + b, 0);
  ASSERT_EQ(walk.sink.grid.size(), 500u);
  for (std::size_t r = 0; r < walk.sink.grid.size(); ++r) {
    ASSERT_EQ(walk.sink.grid[r], Cells{"row" + std::to_string(r)});
  }
}

}  // namespace
}  // namespace kestrel::walker_test

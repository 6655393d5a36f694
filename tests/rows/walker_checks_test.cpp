// The checks a block of a table's list passes before its rows are taken, and
// what the completeness report counts: another object's block, a stray copy
// at the wrong address, never formatted space, space management blocks, a
// torn block (bad checksum) in each mode and under salvage, and row pieces
// the walker passes over.
#include <gtest/gtest.h>

#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::Raw;

constexpr std::uint32_t kTable = 700;
constexpr std::uint32_t kOther = 701;

// Block 2: the table's rows; 3: another object's block; 4: the table's block
// stored at the wrong address; 5: never formatted; 6: a segment header; 7:
// the table's block with a broken checksum; 8: a deleted row, and a migrated
// head and a chained row's head whose other pieces (block 9) were never
// written, beside one whole row.
class WalkerChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    oragen::DatafileImage image(Design(4096, false, false, 10));
    oragen::HeapBlockLayout ours;
    ours.dataObject = kTable;
    ours.tables = {{oragen::WholeRow({Ascii("a")}), oragen::WholeRow({Ascii("b")})}};
    oragen::PutHeapBlock(image, 2, ours);
    oragen::HeapBlockLayout theirs = ours;
    theirs.dataObject = kOther;
    theirs.tables = {{oragen::WholeRow({Ascii("foreign")})}};
    oragen::PutHeapBlock(image, 3, theirs);
    oragen::PutHeapBlock(image, 4, ours);
    image.editBlock(4).u32(4, image.rdba(2));  // a copy of block 2's address
    image.putSegmentHeader({.blockNo = 6, .dataObject = kTable, .extents = {{1, 2, 8}}});
    oragen::PutHeapBlock(image, 7, ours);
    image.breakChecksum(7);
    oragen::HeapBlockLayout pieces;
    pieces.dataObject = kTable;
    const oragen::RowAddress elsewhere{image.rdba(9), 0};
    pieces.tables = {{oragen::DeletedRow({Ascii("gone")}), oragen::MigratedHead(elsewhere),
                      oragen::ChainedPiece(true, false, elsewhere, {Ascii("x")}),
                      oragen::WholeRow({Ascii("c")})}};
    oragen::PutHeapBlock(image, 8, pieces);
    files_ = OpenImages(dir_, {&image});
  }

  // Reads blocks 2..8 as the table's list.
  ReadReport read(bool dumpRecords, bool salvage, Walk& walk) {
    ReadReport report;
    walk.context.report = &report;
    walk.context.dumpRecords = dumpRecords;
    walk.context.salvage = salvage;
    for (std::int64_t block = 2; block <= 8; ++block) {
      EXPECT_EQ(ReadTableBlockRows(walk.context, 1, kTable, block, 0), 0);
    }
    return report;
  }

  TempDir dir_;
  DatafileSet files_;
};

TEST_F(WalkerChecks, OnlyTheSegmentsOwnBlocksGiveRows) {
  Walk grid({Col(kVarchar, 1)}, &files_);
  const ReadReport report = read(false, false, grid);
  // Block 2, the torn block 7 (the grid reads it as it is) and block 8,
  // whose broken chain gives its row with the value it could not reach lost.
  EXPECT_EQ(grid.sink.grid,
            (Rows{{"a"},
                  {"b"},
                  {"a"},
                  {"b"},
                  {"<lost: row chain broken after the head at file 1 block 8 slot 1: file 1 block 9 "
                   "slot 0: never formatted>"},
                  {"x"},
                  {"c"}}));
  EXPECT_EQ(report.otherObject, 1);
  EXPECT_EQ(report.wrongAddress, 1);
  EXPECT_EQ(report.neverFormatted, 1);
  EXPECT_EQ(report.spaceBlocks, 1);
  EXPECT_EQ(report.checksumFailedRead, 1);
  EXPECT_EQ(report.badChecksum, 0);
  EXPECT_EQ(report.lostBlocks(), 1);  // the stray copy: block 4's own rows are not there
  EXPECT_EQ(report.blocksWithRows, 3);
  EXPECT_EQ(report.rowsDelivered, 7);
  EXPECT_EQ(report.deletedPieces, 1);
  EXPECT_EQ(report.migratedHeads, 1);
  EXPECT_EQ(report.chainedRows, 2);
  EXPECT_EQ(report.brokenChains, 2);
  EXPECT_EQ(report.chainedPieces, 0);
}

TEST_F(WalkerChecks, ATornBlockIsLostToADumpUnlessSalvaged) {
  Walk dump({Col(kVarchar, 1)}, &files_);
  const ReadReport lost = read(true, false, dump);
  EXPECT_EQ(dump.sink.records.size(), 5u);
  EXPECT_EQ(lost.badChecksum, 1);
  EXPECT_EQ(lost.lostBlocks(), 2);
  EXPECT_EQ(lost.rowsSalvaged, 0);

  Walk salvaged({Col(kVarchar, 1)}, &files_);
  const ReadReport kept = read(true, true, salvaged);
  EXPECT_EQ(salvaged.sink.records.size(), 7u);
  EXPECT_EQ(kept.badChecksum, 0);
  EXPECT_EQ(kept.rowsSalvaged, 2);
  EXPECT_EQ(kept.lostBlocks(), 1);
}

// A torn block whose header names another object may be one of ours: lost,
// not passed over as someone else's.
TEST_F(WalkerChecks, ATornForeignLookingBlockCountsAsLost) {
  oragen::DatafileImage image(Design(2048, true, true, 4));
  oragen::HeapBlockLayout heap;
  heap.dataObject = kOther;
  heap.tables = {{oragen::WholeRow({Ascii("?")})}};
  oragen::PutHeapBlock(image, 2, heap);
  image.breakChecksum(2);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1)}, &files);
  ReadReport report;
  walk.context.report = &report;
  walk.context.salvage = true;
  ReadTableBlockRows(walk.context, 1, kTable, 2, 0);
  EXPECT_TRUE(walk.sink.grid.empty());
  EXPECT_EQ(report.badChecksum, 1);
  EXPECT_EQ(report.otherObject, 0);
}

// Salvage drops a row whose value does not decode and goes on past a row that
// reaches outside the block, where a plain read gives up the rest of the block.
TEST(WalkerSalvage, DropsOnlyTheRowsThatAreNotWhole) {
  oragen::DatafileImage image(Design(2048, false, false, 4));
  oragen::HeapBlockLayout heap;
  heap.dataObject = kTable;
  oragen::RowLayout reachesOut = oragen::WholeRow({Raw({0x78, 0x78, 1, 1, 1, 1, 1})});
  reachesOut.storedColumnCount = 200;  // its column 150 would lie past the block's end
  heap.tables = {{reachesOut, oragen::WholeRow({Raw({0x78, 0x78, 1, 1, 1, 1, 1})}),
                  oragen::WholeRow({Raw({0x78, 0x64, 0x0C})})}};  // a DATE of 3 bytes
  oragen::PutHeapBlock(image, 2, heap);
  image.breakChecksum(2);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  const std::vector<Trdsyscolumns> columns = {Col(12, 1), Col(kVarchar, 150)};
  for (const bool salvage : {false, true}) {
    SCOPED_TRACE(salvage ? "salvage" : "plain");
    Walk walk(columns, &files);
    ReadReport report;
    walk.context.report = &report;
    walk.context.dumpRecords = true;
    walk.context.salvage = salvage;
    ReadTableBlockRows(walk.context, 1, kTable, 2, 0);
    EXPECT_EQ(walk.sink.records.size(), salvage ? 1u : 0u);
    EXPECT_EQ(report.rowsSalvaged, salvage ? 1 : 0);
    EXPECT_EQ(report.undecodableValues, salvage ? 1 : 0);
    EXPECT_EQ(report.brokenPieces, salvage ? 2 : 0);
    EXPECT_EQ(report.badChecksum, salvage ? 0 : 1);
  }
}

}  // namespace
}  // namespace kestrel::walker_test

// Rows in several pieces, read through the engine from a segment that spans two
// datafiles, in both ways of listing its blocks: chained rows (a split column,
// LONG and LONG RAW values longer than a block, pieces in the other file),
// migrated rows, broken chains and the deleted-row mode. The pieces' byte
// layout (nrid after the 3 header bytes, hrid on a first piece without the
// head bit, both high byte first; N/P for a split column) is the one
// docs/format/row-pieces.md gives from the published dumps [DUMP S3, B1, B2, S4].
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/hex_text.h"
#include "datafile/block_map_scan.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "oragen/file_surgery.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::ColumnValue;
using oragen::Null;
using oragen::Raw;
using oragen::RowAddress;
using oragen::RowLayout;

constexpr std::uint32_t kBlockSize = 2048;
constexpr std::uint32_t kFileA = 5;
constexpr std::uint32_t kFileB = 6;
constexpr std::int32_t kObject = 4242;
constexpr std::int32_t kLong = 8;
constexpr std::int32_t kLongRaw = 24;

RowAddress A(std::uint32_t block, std::uint16_t slot = 0) {
  return {oragen::layout::Rdba(kFileA, block), slot};
}
RowAddress B(std::uint32_t block, std::uint16_t slot = 0) {
  return {oragen::layout::Rdba(kFileB, block), slot};
}

// A value of n bytes cycling through the letters, so a misplaced join shows.
oragen::ValueBytes Letters(std::size_t n) {
  oragen::ValueBytes value(n);
  for (std::size_t i = 0; i < n; ++i) value[i] = static_cast<std::uint8_t>('a' + i % 26);
  return value;
}
std::string Text(const oragen::ValueBytes& value) { return {value.begin(), value.end()}; }
oragen::ValueBytes Num(std::uint8_t n) { return Raw({0xC1, static_cast<std::uint8_t>(n + 1)}); }

// Two datafiles (file numbers 5 and 6) and one segment: header at A:2,
// extents A:2-8 (the header first) and B:2-7. Blocks not put are never formatted.
class TwoFiles {
 public:
  TwoFiles() : a_(Layout(kFileA)), b_(Layout(kFileB)) {
    a_.putSegmentHeader({.blockNo = 2,
                         .dataObject = static_cast<std::uint32_t>(kObject),
                         .extents = {{kFileA, 2, 7}, {kFileB, 2, 6}}});
  }

  // Puts rows (slot order) into block of file (kFileA or kFileB).
  oragen::RowBlockLayout put(std::uint32_t file, std::uint32_t block, std::vector<RowLayout> rows) {
    oragen::HeapBlockLayout heap;
    heap.dataObject = static_cast<std::uint32_t>(kObject);
    heap.tables = {std::move(rows)};
    return placed_[{file, block}] = oragen::PutHeapBlock(file == kFileA ? a_ : b_, block, heap);
  }
  // Where in its written file the row in slot of block lies.
  std::uint64_t rowAt(std::uint32_t file, std::uint32_t block, std::size_t slot) const {
    return std::uint64_t{block} * kBlockSize + placed_.at({file, block}).rows.at(slot).offset;
  }
  // Puts each piece at its place (one piece per block, slot 0), linked.
  std::vector<oragen::RowBlockLayout> putChain(std::vector<RowLayout> pieces,
                                               const std::vector<RowAddress>& places) {
    oragen::LinkPieces(pieces, places);
    std::vector<oragen::RowBlockLayout> layouts;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::uint32_t file = places[i].rdba >> 22;
      layouts.push_back(put(file, places[i].rdba & 0x3FFFFF, {pieces[i]}));
    }
    return layouts;
  }

  void write(const TempDir& dir) const {
    a_.writeTo(pathA(dir));
    b_.writeTo(pathB(dir));
  }
  static std::string pathA(const TempDir& dir) { return dir.file("f0.dbf"); }
  static std::string pathB(const TempDir& dir) { return dir.file("f1.dbf"); }

 private:
  static oragen::DatafileLayout Layout(std::uint32_t fileNo) {
    oragen::DatafileLayout design = Design(kBlockSize, false, false, 12);
    design.fileNo = fileNo;
    return design;
  }
  oragen::DatafileImage a_;
  oragen::DatafileImage b_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, oragen::RowBlockLayout> placed_;
};

std::string PathOf(const TempDir& dir, std::uint32_t file) {
  return file == kFileA ? TwoFiles::pathA(dir) : TwoFiles::pathB(dir);
}

// The written files opened as a set, block maps scanned for the full-scan list.
DatafileSet OpenWritten(const TempDir& dir) {
  DatafileSet set;
  set.blockSize = kBlockSize;
  for (const std::string& path : {TwoFiles::pathA(dir), TwoFiles::pathB(dir)}) {
    auto opened = ReadOnlyFile::Open(path);
    EXPECT_TRUE(opened.ok());
    Trddatafile file;
    file.stream = std::move(opened.value());
    file.blockCount = BlockCountFor(file.stream.size(), set.blockSize);
    set.dataFiles.push_back(std::move(file));
  }
  for (std::size_t i = 0; i < set.dataFiles.size(); ++i) {
    ScanBlockMap(set, i, false, ScanOptions{}, ScanEvents{});
  }
  return set;
}

struct Counts {
  std::int64_t chainedRows = 0;
  std::int64_t brokenChains = 0;
  std::int64_t migratedHeads = 0;
  std::int64_t overwrittenDeleted = 0;
};

// How the grid shows a value lost where the chain of the head at file 5
// block 3 slot 0 broke.
std::string LostAfterHead(const std::string& where) {
  return "<lost: row chain broken after the head at file 5 block 3 slot 0: " + where + ">";
}

// Reads the segment in both modes and checks rows and counts, with one
// thread and with two.
void ExpectRead(const TempDir& dir, const std::vector<Trdsyscolumns>& columns, bool deletedRows,
                const Rows& expected, const Counts& counts) {
  const DatafileSet files = OpenWritten(dir);
  ASSERT_EQ(files.dataFiles[0].fileNo, 5);
  ASSERT_EQ(files.dataFiles[1].fileNo, 6);
  TableToRead table;
  table.name = "T";
  table.objectNo = kObject;
  table.dataObjectNo = kObject;
  table.headerFile = static_cast<std::int32_t>(kFileA);
  table.headerBlock = 2;
  table.columns = columns;
  const EventLog log(dir.file("log"));
  for (const bool fromSegmentHeaders : {true, false}) {
    for (const int jobs : {1, 2}) {
      SCOPED_TRACE(std::string(fromSegmentHeaders ? "segment header" : "block maps") + ", " +
                   std::to_string(jobs) + " jobs");
      ReadReport report;
      BlockSelection selection;
      selection.fromSegmentHeaders = fromSegmentHeaders;
      std::vector<std::int64_t> blocks;
      ASSERT_TRUE(ListTableBlocks(files, table, selection, log, report, blocks).ok());
      RowReadSettings settings;
      settings.jobs = jobs;
      settings.runBlocks = 2;  // pieces are read from blocks of other runs
      settings.deletedRows = deletedRows;
      KeptRowsSink sink;
      ASSERT_TRUE(ReadTableRows(files, table, blocks, settings, log, report, sink).ok());
      EXPECT_EQ(test_util::DisplayRows(sink.rows), expected);
      EXPECT_EQ(report.rowsDelivered, static_cast<std::int64_t>(expected.size()));
      EXPECT_EQ(report.chainedRows, counts.chainedRows);
      EXPECT_EQ(report.brokenChains, counts.brokenChains) << report.summary();
      EXPECT_EQ(report.migratedHeads, counts.migratedHeads);
      EXPECT_EQ(report.overwrittenDeleted, counts.overwrittenDeleted);
      EXPECT_EQ(report.lostBlocks(), 0) << report.summary();
      // A broken chain gives a partial row, a loss of the read.
      EXPECT_EQ(report.partialRows, counts.brokenChains) << report.summary();
      EXPECT_EQ(report.lostAny(), counts.brokenChains > 0) << report.summary();
    }
  }
}

struct PieceCase {
  const char* name;
  std::vector<Trdsyscolumns> columns;
  // Builds the segment; may damage the written files afterwards.
  std::function<void(TwoFiles&)> build;
  std::function<void(const TempDir&, const TwoFiles&)> damage;
  Rows expected;
  Counts counts;
};

const std::vector<Trdsyscolumns> kIdNameLong = {Col(kNumber, 1), Col(kVarchar, 2), Col(kLong, 3)};

std::vector<PieceCase> PieceCases() {
  const oragen::ValueBytes long4000 = Letters(4000);
  const oragen::ValueBytes raw2500 = Repeated(2500, 0xA5);
  return {
      {"chained over two blocks, a VARCHAR2 split between them",
       kIdNameLong,
       [](TwoFiles& files) {
         files.putChain(oragen::SplitRow({Num(1), Ascii("abcdefghij")}, 6), {A(3), A(4)});
         files.put(kFileA, 5, {oragen::WholeRow({Num(2), Ascii("w")})});
       },
       {},
       {{"1", "abcdefghij", "<NULL>"}, {"2", "w", "<NULL>"}},
       {1, 0, 0, 0}},
      {"a LONG longer than a block, over three blocks in two files",
       kIdNameLong,
       [long4000](TwoFiles& files) {
         auto pieces = oragen::SplitRow({Num(3), Ascii("long"), long4000}, 1500);
         ASSERT_EQ(pieces.size(), 3u);
         files.putChain(pieces, {A(3), B(2), B(3)});
       },
       {},
       {{"3", "long", Text(long4000)}},
       {1, 0, 0, 0}},
      {"a LONG RAW over two blocks, the head sharing its block with a whole row",
       {Col(kNumber, 1), Col(kLongRaw, 2)},
       [raw2500](TwoFiles& files) {
         auto pieces = oragen::SplitRow({Num(4), raw2500}, 1600);
         ASSERT_EQ(pieces.size(), 2u);
         pieces[0].nextPiece = B(4);
         files.put(kFileA, 3, {oragen::WholeRow({Num(5)}), pieces[0]});
         files.put(kFileB, 4, {pieces[1]});
       },
       {},
       {{"5", "<NULL>"}, {"4", HexText(raw2500)}},
       {1, 0, 0, 0}},
      {"migrated into the other file: the row once, at its head",
       kIdNameLong,
       [](TwoFiles& files) {
         files.put(kFileA, 3,
                   {oragen::MigratedHead(B(2)), oragen::WholeRow({Num(6), Ascii("stays")})});
         files.put(kFileB, 2, {oragen::MovedPiece(A(3), {Num(7), Ascii("moved")})});
       },
       {},
       {{"7", "moved", "<NULL>"}, {"6", "stays", "<NULL>"}},
       {1, 0, 1, 0}},
      {"migrated within its block, body before the head",
       kIdNameLong,
       [](TwoFiles& files) {
         files.put(
             kFileA, 4,
             {oragen::MovedPiece(A(4, 1), {Num(8), Ascii("body")}), oragen::MigratedHead(A(4, 0))});
       },
       {},
       {{"8", "body", "<NULL>"}},
       {1, 0, 1, 0}},
      {"migrated, and the body chained on",
       kIdNameLong,
       [](TwoFiles& files) {
         auto pieces = oragen::SplitRow({Num(9), Ascii("abcdefgh")}, 5);
         ASSERT_EQ(pieces.size(), 2u);
         pieces[0].flags &= static_cast<std::uint8_t>(~oragen::rowflag::kHead);
         pieces[0].headAddress = A(3);
         files.put(kFileA, 3, {oragen::MigratedHead(B(5))});
         files.putChain(pieces, {B(5), A(6)});
       },
       {},
       {{"9", "abcdefgh", "<NULL>"}},
       {1, 0, 1, 0}},
      {"chain into a block that was never written: what was read, then the cut LONG lost",
       kIdNameLong,
       [long4000](TwoFiles& files) {
         auto pieces = oragen::SplitRow({Num(10), Ascii("x"), long4000}, 1500);
         files.putChain(pieces, {A(3), A(4), A(5)});
       },
       [](const TempDir& dir, const TwoFiles&) {
         oragen::ZeroFileBlock(TwoFiles::pathA(dir), kBlockSize, 5);
       },
       {{"10", "x", LostAfterHead("file 5 block 5 slot 0: never formatted")}},
       {1, 1, 0, 0}},
      {"a head stub led to another row's body: that body is not taken for it",
       kIdNameLong,
       [](TwoFiles& files) {
         files.put(kFileA, 3, {oragen::MigratedHead(B(3))});  // names the body of A:4
         files.put(kFileA, 4, {oragen::MigratedHead(B(3))});
         files.put(kFileB, 3, {oragen::MovedPiece(A(4), {Num(14), Ascii("mine")})});
       },
       {},
       {{LostAfterHead("file 6 block 3 slot 0: the piece there is not this row's moved body"),
         LostAfterHead("file 6 block 3 slot 0: the piece there is not this row's moved body"),
         LostAfterHead("file 6 block 3 slot 0: the piece there is not this row's moved body")},
        {"14", "mine", "<NULL>"}},
       {2, 1, 2, 0}},
      {"chain into a file that is not open: the columns after the break are lost, not NULL",
       kIdNameLong,
       [](TwoFiles& files) {
         files.put(kFileA, 3,
                   {oragen::ChainedPiece(true, false, {oragen::layout::Rdba(9, 3), 0},
                                         {Num(11), Ascii("y")})});
       },
       {},
       {{"11", "y", LostAfterHead("file 9 block 3 slot 0: file 9 is not open")}},
       {1, 1, 0, 0}},
      {"a cycle: the third piece points back at the second",
       kIdNameLong,
       [long4000](TwoFiles& files) {
         auto pieces = oragen::SplitRow({Num(12), Ascii("z"), long4000}, 1000);
         ASSERT_EQ(pieces.size(), 5u);
         files.putChain(pieces, {A(3), A(4), B(2), B(3), B(4)});
       },
       [](const TempDir& dir, const TwoFiles& files) {
         // The third piece's nrid (bytes 3-8, high byte first) now names A:4.
         const std::uint32_t rdba = oragen::layout::Rdba(kFileA, 4);
         const std::vector<std::uint8_t> nrid = {static_cast<std::uint8_t>(rdba >> 24),
                                                 static_cast<std::uint8_t>(rdba >> 16),
                                                 static_cast<std::uint8_t>(rdba >> 8),
                                                 static_cast<std::uint8_t>(rdba),
                                                 0,
                                                 0};
         oragen::SetFileBytes(PathOf(dir, kFileB), files.rowAt(kFileB, 2, 0) + 3, nrid);
         oragen::FixFileBlockChecksum(PathOf(dir, kFileB), kBlockSize, 2);
       },
       // Pieces 1-3 are taken, then the chain comes back to piece 2: the
       // LONG they carry is not whole.
       {{"12", "z", LostAfterHead("the chain comes back to file 5 block 4 slot 0")}},
       {1, 1, 0, 0}},
  };
}

TEST(WalkerChain, RowsInPiecesComeOutOnceInBothModes) {
  for (const PieceCase& c : PieceCases()) {
    SCOPED_TRACE(c.name);
    TwoFiles files;
    c.build(files);
    TempDir dir;
    files.write(dir);
    if (c.damage) c.damage(dir, files);
    ExpectRead(dir, c.columns, false, c.expected, c.counts);
  }
}

// Deleted rows on request: the intact ones (a chained one included) come back;
// one whose bytes a live row now holds, and one that no longer decodes, are
// skipped and counted. Without the option the same segment gives the live row.
TEST(WalkerChain, DeletedRowsOnRequest) {
  TwoFiles files;
  auto chained = oragen::SplitRow({Num(9), Ascii("deleted and chained")}, 12);
  ASSERT_EQ(chained.size(), 2u);
  chained[0].flags |= oragen::rowflag::kDeleted;
  chained[0].nextPiece = B(2);
  // Slots fill the block from its end: slot 1's bytes run into slot 0's.
  files.put(kFileA, 3,
            {oragen::WholeRow({Num(1), Ascii("live")}), oragen::DeletedRow({Num(3), Ascii("ov")}),
             oragen::DeletedRow({Num(2), Ascii("gone")}),
             oragen::DeletedRow({Raw({0xC1, 0xEE}), Ascii("bad number")}), chained[0]});
  files.put(kFileB, 2, {chained[1]});
  TempDir dir;
  files.write(dir);
  // Slot 1 now claims 4 columns: its last ones lie in the live row's bytes,
  // as when a new row is written over the space a deleted one left.
  const std::uint64_t ccAt = files.rowAt(kFileA, 3, 1) + 2;
  oragen::SetFileBytes(PathOf(dir, kFileA), ccAt, std::vector<std::uint8_t>{4});
  oragen::FixFileBlockChecksum(PathOf(dir, kFileA), kBlockSize, 3);

  const std::vector<Trdsyscolumns> columns = {Col(kNumber, 1), Col(kVarchar, 2)};
  ExpectRead(dir, columns, true, {{"2", "gone"}, {"9", "deleted and chained"}}, {1, 0, 0, 2});
  ExpectRead(dir, columns, false, {{"1", "live"}}, {0, 0, 0, 0});
}

}  // namespace
}  // namespace kestrel::walker_test

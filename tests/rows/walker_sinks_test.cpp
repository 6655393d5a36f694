// Where walked rows go (grid, dictionary store, dump records), what the walk
// writes to the event log, and the block-level rules: blocks passed over on request,
// checksums, block type, blocks past the set and blocks cut short.
#include <gtest/gtest.h>

#include "log/event_log.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::Null;
using oragen::Raw;

// The data object number the fixture's blocks carry: a walk only takes rows
// from blocks of the data object it reads.
constexpr std::int32_t kObject = 4242;

// One file: block 2 a heap block of three rows (the middle one deleted),
// block 3 an index leaf, block 4 the heap block with a broken checksum,
// block 5 an index block with a broken checksum.
class WalkerSinks : public ::testing::Test {
 protected:
  void SetUp() override {
    oragen::DatafileImage image(Design(4096, true, false, 6));
    oragen::HeapBlockLayout heap;
    heap.dataObject = kObject;
    heap.tables = {{oragen::WholeRow({Raw({0xC1, 0x02}), Null(), Ascii("AB"), Null()}),
                    oragen::DeletedRow({Raw({0xC1, 0x03})}),
                    oragen::WholeRow({Raw({0xC1, 0x04}), Raw({0x99}), Repeated(300, 0x41)})}};
    layout_ = oragen::PutHeapBlock(image, 2, heap);
    oragen::PutHeapBlock(image, 4, heap);
    image.breakChecksum(4);
    oragen::IotLeafLayout leaf;
    leaf.dataObject = kObject;
    leaf.rows = {{{Raw({0xC1, 0x02})}, oragen::WholeRow({Ascii("v")})}};
    oragen::PutIotLeafBlock(image, 3, leaf);
    oragen::PutIotLeafBlock(image, 5, leaf);
    image.breakChecksum(5);
    files_ = OpenImages(dir_, {&image});
  }

  // NUMBER, CLOB (its locator; NULL in a dump whatever is stored), VARCHAR2, VARCHAR2.
  Walk walk() {
    return Walk({Col(kNumber, 1), Col(112, 2), Col(kVarchar, 3), Col(kVarchar, 4)}, &files_);
  }

  TempDir dir_;
  DatafileSet files_;
  oragen::RowBlockLayout layout_;
};

TEST_F(WalkerSinks, DumpRecordsCarryTheStoredBytes) {
  Walk dump = walk();
  dump.context.dumpRecords = true;
  dump.context.dictionaryRows = true;  // dump mode wins
  ASSERT_EQ(ReadTableBlockRows(dump.context, kObjCol, kObject, 2, 0), 0);
  ASSERT_EQ(dump.sink.records.size(), 2u);
  EXPECT_TRUE(dump.sink.grid.empty() && dump.sink.dictionary.empty());
  EXPECT_EQ(dump.sink.records[0],
            (std::vector<std::uint8_t>{0x02, 0x00, 0xC1, 0x02, 0xFE, 0xFF, 0x02, 0x00, 0x41, 0x42,
                                       0xFE, 0xFF, 0x00, 0x00}));
  std::vector<std::uint8_t> second{0x02, 0x00, 0xC1, 0x04, 0xFE, 0xFF, 0x2C, 0x01};
  second.insert(second.end(), 300, 0x41);
  second.insert(second.end(), {0xFE, 0xFF, 0x00, 0x00});
  EXPECT_EQ(dump.sink.records[1], second);

  // Only a block whose checksum holds goes into a dump; the grid takes it anyway.
  Walk dumpBroken = walk();
  dumpBroken.context.dumpRecords = true;
  ReadTableBlockRows(dumpBroken.context, 5000, kObject, 4, 0);
  EXPECT_EQ(dumpBroken.sink.delivered(), 0u);
  Walk gridBroken = walk();
  ReadTableBlockRows(gridBroken.context, 5000, kObject, 4, 0);
  EXPECT_EQ(gridBroken.sink.grid.size(), 2u);
}

TEST_F(WalkerSinks, DictionaryStoreOnlyForDictionaryObjectsInDictionaryMode) {
  Dictionary dictionary;
  dictionary.propsObject = 101;
  struct Case {
    const char* name;
    bool dictionaryRows;
    std::int32_t objectNo;
    bool iot;
    bool toDictionary;
  } cases[] = {
      {"COL$ while loading", true, kObjCol, false, true},
      {"PROPS$ while loading", true, 101, false, true},
      {"user table while loading", true, 5000, false, false},
      {"COL$ outside a load", false, kObjCol, false, false},
      {"index-organized never", true, kObjCol, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk run = walk();
    run.context.dictionaryRows = c.dictionaryRows;
    run.context.dictionary = &dictionary;
    if (c.iot) {
      ReadIotBlockRows(run.context, c.objectNo, kObject, 3, 0);
    } else {
      ReadTableBlockRows(run.context, c.objectNo, kObject, 2, 0);
    }
    const std::size_t expected = c.iot ? 1 : 2;
    EXPECT_EQ(run.sink.dictionary.size(), c.toDictionary ? expected : 0u);
    EXPECT_EQ(run.sink.grid.size(), c.toDictionary ? 0u : expected);
    if (c.toDictionary) {
      EXPECT_EQ(run.sink.dictionary[0].first, c.objectNo);
      EXPECT_EQ(run.sink.dictionary[0].second, (Cells{"1", "<NULL>", "AB", "<NULL>"}));
    }
  }
}

TEST_F(WalkerSinks, LogLinesNameBlockAndUntakenRows) {
  TempDir logDir;
  const EventLog log(logDir.dir());
  Walk run = walk();
  run.context.log = &log;
  ReadTableBlockRows(run.context, 5000, kObject, 2, 0);
  ReadIotBlockRows(run.context, 5000, kObject, 3, 0);
  const std::string text = ReadText(LogFilePath(log.folder(), LocalDateTime::Now()));
  EXPECT_NE(text.find("4242data page2file Id1kdbtnrow3"), std::string::npos) << text;
  EXPECT_NE(text.find("非正常行数据页,fileid1|pageid2islotcn1|rowflag00111100pageoffset" +
                      std::to_string(layout_.rows[1].offset)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("4242data page3file Id1kdbtnrow1"), std::string::npos) << text;

  // The block numbers are those within the datafile, the file named by its
  // Oracle file number.
  oragen::DatafileLayout secondDesign = Design(4096, true, true, 4);
  secondDesign.fileNo = 7;
  oragen::DatafileImage second(secondDesign);
  oragen::HeapBlockLayout heap;
  heap.tables = {{oragen::DeletedRow({Raw({0x01})})}};
  heap.itlCount = 3;
  heap.dataObject = 55;
  const auto placed = oragen::PutHeapBlock(second, 3, heap);
  oragen::DatafileImage first(Design(4096, true, false, 6));
  TempDir twoFiles;
  const DatafileSet set = OpenImages(twoFiles, {&first, &second});
  Walk inSecond({Col(kRaw, 1)}, &set);
  inSecond.context.log = &log;
  ReadTableBlockRows(inSecond.context, 1, 55, 6 + 3, 0);
  const std::string more = ReadText(LogFilePath(log.folder(), LocalDateTime::Now()));
  EXPECT_NE(more.find("55data page3file Id7kdbtnrow1"), std::string::npos) << more;
  EXPECT_NE(more.find("fileid7|pageid3islotcn0|rowflag00111100pageoffset" +
                      std::to_string(placed.rows[0].offset)),
            std::string::npos);
}

TEST_F(WalkerSinks, ListedBlocksArePassedOverButStillLogged) {
  TempDir logDir;
  const EventLog log(logDir.dir());
  struct Case {
    const char* name;
    std::vector<std::int64_t> passOver;
    std::size_t rows;
  } cases[] = {
      {"listed", {2, 7}, 0},
      {"none listed", {}, 2},
      {"only others listed", {1, 3, 12, 22}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk run = walk();
    run.context.passOverBlocks = c.passOver;
    run.context.log = &log;
    ReadTableBlockRows(run.context, 5000, kObject, 2, 0);
    EXPECT_EQ(run.sink.grid.size(), c.rows);
  }
  const std::string text = ReadText(LogFilePath(log.folder(), LocalDateTime::Now()));
  std::size_t lines = 0;
  for (std::size_t at = text.find("4242data page2"); at != std::string::npos;
       at = text.find("4242data page2", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
}

TEST_F(WalkerSinks, BlocksThatAreNotWalked) {
  Walk run = walk();
  EXPECT_EQ(ReadTableBlockRows(run.context, 1, kObject, 1, 0), 0);  // file header, not type 6
  EXPECT_EQ(ReadTableBlockRows(run.context, 1, kObject, 6, 0), 0);  // past the last block
  EXPECT_EQ(ReadTableBlockRows(run.context, 1, kObject, -1, 0), 0);
  EXPECT_EQ(ReadTableBlockRows(run.context, 1, kObject, 2, 1), 0);  // one table only
  EXPECT_EQ(ReadTableBlockRows(run.context, 1, kObject, 2, -10), 0);
  EXPECT_EQ(ReadIotBlockRows(run.context, 1, kObject, 5, 0), 0);  // leaf with a bad checksum
  EXPECT_EQ(run.sink.delivered(), 0u);

  // A block the file holds only in part cannot be read in full.
  oragen::DatafileImage image(Design(2048, false, false, 4));
  oragen::HeapBlockLayout heap;
  heap.tables = {{oragen::WholeRow({Raw({0x01})})}};
  oragen::PutHeapBlock(image, 3, heap);
  image.setFileSize(3 * 2048 + 1500);
  TempDir dir;
  const DatafileSet cut = OpenImages(dir, {&image});
  Walk shortRead({Col(kRaw, 1)}, &cut);
  EXPECT_EQ(ReadTableBlockRows(shortRead.context, 1, 1, 3, 0), 1);
  EXPECT_EQ(ReadIotBlockRows(shortRead.context, 1, 1, 3, 0), 1);
  EXPECT_EQ(shortRead.sink.delivered(), 0u);
}

}  // namespace
}  // namespace kestrel::walker_test

// The table data view over builder-made datafiles: block lists from segment
// headers and block maps, the 5000-row page rule, the selection boxes, damage
// met during a walk, and the hidden grid's filter.
#include "shell/table_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/block_map_scan.h"
#include "datafile/datafile_fixture.h"
#include "datafile/segment_header.h"
#include "i18n/message_table.h"
#include "oragen/datafile_set_builder.h"
#include "oragen/row_blocks.h"
#include "oragen/values.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

// Edit3 gets the object number and Edit4 the data object number, and the heap blocks carry only
// the data object, so a test that names 70012 or 12345 in Edit4 finds no rows even though the
// object number is right.
constexpr std::int32_t kTableObj = 70001;
constexpr std::int32_t kTableDataObj = 70011;
// users01.dbf is added under this number; selectTable puts it in the table's header file, and the
// failed-read test swaps in 9, which no open file has.
constexpr std::uint32_t kUserFileNo = 4;

// Row n of the test table: ID = n, NAME = "R<n>".
oragen::RowLayout TableRow(std::uint64_t n) {
  // The caller passes a running count rather than a slot, so IDs run across blocks: with 300 rows
  // a block, the first row of the third block is ID 600, NAME "R600".
  return oragen::WholeRow(
      {oragen::EncodeNumber(std::to_string(n)), oragen::Ascii("R" + std::to_string(n))});
}

// One data block per rowsPerBlock entry, placed in segment order from the segment's first data
// block.
struct TableShape {
  std::vector<std::uint32_t> rowsPerBlock;  // one heap block each, in segment order
  std::uint32_t blockSize = 8192;
  bool bigEndian = false;
  bool assm = false;
  // Passed to addSegment as the extent size; the unreadable-block test raises it to 64 so that 30
  // data blocks fit one extent.
  std::uint32_t extentBlocks = 8;
  // When set, it replaces TableRow and gets the same running row number.
  std::function<std::vector<oragen::ColumnValue>(std::uint64_t)> values = {};
};

// The two ways a load lists a table's blocks: from the extent map in the segment header, or from
// every block in the files' block maps that names the data object.
enum class ListMode { kSegmentHeader, kBlockMap };
const char* ModeName(ListMode mode) {
  return mode == ListMode::kSegmentHeader ? "segment header" : "block map";
}

// A SYSTEM datafile with nothing in it and one user datafile holding the
// table; the dictionary knows just the table's columns and TAB$ entry.
class TableViewTest : public ::testing::Test {
 protected:
  // dir_ is declared before ws_, so the log directory exists by the time the event log is built
  // here. dictionaryMode stays false because the case that sets it true reads only SYSTEM and
  // finds no rows.
  TableViewTest() : ws_(EventLog(dir_.file("log")), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    ws_.dictionaryMode = false;
    // A disabled Button2 means a data command is running, and the selection handler then ignores
    // clicks, so every test starts with it enabled.
    form_.Button2Enabled = true;
    // Two columns of kTableObj: ID with type 2 (decoded as a number) and NAME with type 1 (text),
    // in segment column order.
    for (const auto& [segCol, type, name] : {std::tuple{1, 2, "ID"}, std::tuple{2, 1, "NAME"}}) {
      Trdsyscolumns column;
      column.objNo = kTableObj;
      column.segColNo = column.colNo = segCol;
      column.typeNo = type;
      column.charsetId = 873;
      column.name = name;
      ws_.dictionary.sysColumns.push_back(column);
    }
  }

  // Builds the set and keeps its builder so a test can damage it first.
  oragen::DatafileSetBuilder& build(const TableShape& shape) {
    // A new builder on each call, so a second build drops the first set; the SYSTEM file is file 1
    // and has 16 blocks.
    builder_ = std::make_unique<oragen::DatafileSetBuilder>(shape.blockSize, shape.bigEndian);
    builder_->addFile("system01.dbf", 1, 16, false);
    const auto count = static_cast<std::uint32_t>(shape.rowsPerBlock.size());
    oragen::TablespaceFile& users =
        builder_->addFile("users01.dbf", kUserFileNo, count + 40, shape.assm);
    segment_ = users.addSegment({kTableDataObj, count, shape.extentBlocks});
    // A row number shared by all blocks, which is what makes IDs run from 0 to the total minus 1
    // in segment order.
    std::uint64_t next = 0;
    for (std::uint32_t b = 0; b < count; ++b) {
      oragen::HeapBlockLayout heap{kTableDataObj, 2, {{}}};
      for (std::uint32_t r = 0; r < shape.rowsPerBlock[b]; ++r, ++next) {
        heap.tables[0].push_back(shape.values ? oragen::WholeRow(shape.values(next))
                                              : TableRow(next));
      }
      // Data blocks are contiguous, so block b of the shape lands at firstDataBlock + b.
      oragen::PutHeapBlock(users.image(), segment_.firstDataBlock + b, heap);
    }
    // Kept for open, which writes it onto the user file after the load.
    assm_ = shape.assm;
    return *builder_;
  }

  // Writes and opens the set the way a load leaves it in the given mode.
  void open(ListMode mode) {
    // The paths come in addFile order, so index 0 is SYSTEM and index 1 is the user file.
    const auto paths = builder_->writeTo(dir_.dir());
    ws_.files = datafile_test::OpenFiles(paths[0], {paths[1]});
    ws_.fromSegmentHeaders = mode == ListMode::kSegmentHeader;
    if (ws_.fromSegmentHeaders) {
      ProbeFileHeaders(ws_.files);
    } else {
      for (std::size_t i = 0; i < ws_.files.dataFiles.size(); ++i) {
        // CheckBox4 is read here, so a test must set it before calling open; the third argument is
        // true only for index 0, the SYSTEM file.
        ScanBlockMap(ws_.files, i, i == 0, {form_.CheckBox4}, {});
      }
    }
    // Set after the probe or scan, so the file's ASSM flag matches the shape whichever mode ran.
    ws_.files.dataFiles[1].assm = assm_ ? 1 : 0;
    selectTable(kTableDataObj);
  }

  // Fills the boxes and header address the way a tree selection would; passing a data object no
  // block has lets a test prove that another box supplied the real one.
  void selectTable(std::int32_t dataObj) {
    form_.Edit3 = std::to_string(kTableObj);
    form_.Edit4 = std::to_string(dataObj);
    form_.Edit16 = "0";
    ws_.table.headerFile = kUserFileNo;
    ws_.table.headerBlock = static_cast<std::int32_t>(segment_.headerBlock);
  }

  // IDs in column 1 of the visible grid, rows 1..RowCount-2.
  std::vector<std::string> gridIds(const StringGrid& grid) const {
    std::vector<std::string> ids;
    for (int row = 1; row < grid.RowCount() - 1; ++row) ids.push_back(grid.Cell(1, row));
    return ids;
  }
  // IDs first to first+count-1 as text, so Ids(5100, 900) runs from "5100" to "5999".
  static std::vector<std::string> Ids(std::uint64_t first, std::uint64_t count) {
    std::vector<std::string> ids;
    for (std::uint64_t n = first; n < first + count; ++n) ids.push_back(std::to_string(n));
    return ids;
  }

  std::string logText() const {
    std::string text;
    // The event log writes into this directory; every file is joined, and the tests only search
    // the result, so directory order does not matter.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("log"))) {
      std::ifstream file(entry.path(), std::ios::binary);
      text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
  }

  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
  // Kept so a test can damage an image between build and open, which is the point where files are
  // written.
  std::unique_ptr<oragen::DatafileSetBuilder> builder_;
  oragen::PlacedSegment segment_;
  bool assm_ = false;
};

// Four cases cover both list modes, both byte orders, and both ASSM and MSSM.
TEST_F(TableViewTest, PagesEndAfterTheBlockThatPassesFiveThousandRows) {
  struct Case {
    ListMode mode;
    bool bigEndian;
    bool assm;
  };
  for (const Case c :
       {Case{ListMode::kSegmentHeader, false, false}, Case{ListMode::kSegmentHeader, true, true},
        Case{ListMode::kBlockMap, false, true}, Case{ListMode::kBlockMap, true, false}}) {
    SCOPED_TRACE(std::string(ModeName(c.mode)) + (c.bigEndian ? " big" : " little") +
                 (c.assm ? " ASSM" : " MSSM"));
    TableShape shape;
    // 20 blocks of 300 make 6000 rows. After 16 blocks there are 4800, still under 5000, so the
    // 17th block ends the first page at 5100 and the second page holds 900.
    shape.rowsPerBlock.assign(20, 300);
    shape.bigEndian = c.bigEndian;
    shape.assm = c.assm;
    build(shape);
    open(c.mode);
    // More rows remain after the first page, so the click must leave this true rather than merely
    // not clear it.
    form_.Button4Enabled = true;  // left from an earlier table
    Button2Click(ws_, form_, ui_);

    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(form_.StringGrid1.Cell(1, 0), "ID");
    EXPECT_EQ(form_.StringGrid1.Cell(2, 0), "NAME");
    EXPECT_EQ(form_.Edit2, "5100");
    EXPECT_EQ(gridIds(form_.StringGrid1), Ids(0, 5100));
    // Column 0 numbers the grid rows from 1, so row 5100 shows "5100" next to the row with ID
    // 5099.
    EXPECT_EQ(form_.StringGrid1.Cell(0, 5100), "5100");
    EXPECT_EQ(form_.StringGrid1.Cell(2, 5100), "R5099");
    EXPECT_TRUE(form_.Button4Enabled);
    EXPECT_TRUE(form_.Button2Enabled);
    EXPECT_EQ(ws_.viewState, kViewTableShown);
    EXPECT_EQ(ws_.fetchKind, 1);
    // The block map lists only the 20 blocks that name the data object, while the extent map lists
    // every block of the segment's extents, header and unused blocks included.
    const std::size_t listLength =
        c.mode == ListMode::kBlockMap ? 20u : segment_.endBlock - segment_.firstBlock;
    EXPECT_EQ(form_.Edit9, "共计" + std::to_string(listLength));
    EXPECT_EQ(ws_.blockList.size(), listLength);

    // The export's focus does not take the next page's reader away.
    Button3Enter(ws_);
    Button4Click(ws_, form_, ui_);
    EXPECT_EQ(form_.Edit2, "900");
    EXPECT_EQ(gridIds(form_.StringGrid1), Ids(5100, 900));
    // Column 0 restarts at 1 on each page, and 900 rows plus the header and extra row give 902.
    EXPECT_EQ(form_.StringGrid1.Cell(0, 1), "1");
    EXPECT_EQ(form_.StringGrid1.RowCount(), 902);
    EXPECT_FALSE(form_.Button4Enabled);
    EXPECT_EQ(form_.Gauge, 100);
    // Reset so the next case starts idle and its empty-messages check sees only its own messages.
    ws_.viewState = kViewIdle;
    ui_.messages.clear();
  }
}

TEST_F(TableViewTest, ExactlyFiveThousandRowsIsOnePage) {
  TableShape shape;
  // 16 blocks of 300 plus 200 make exactly 5000 rows; the page limit is not passed, so there is
  // one page and no next-page button.
  shape.rowsPerBlock.assign(16, 300);
  shape.rowsPerBlock.push_back(200);
  build(shape);
  open(ListMode::kSegmentHeader);
  Button2Click(ws_, form_, ui_);
  EXPECT_EQ(form_.Edit2, "5000");
  EXPECT_EQ(gridIds(form_.StringGrid1).size(), 5000u);
  EXPECT_FALSE(form_.Button4Enabled);
  EXPECT_EQ(ui_.percents.back(), 100);
}

// A click on "4 next 5000rows" that arrives while a page fills (the window
// processes events at every block) must neither see the button enabled nor
// start a second walk.
TEST_F(TableViewTest, NextPageIsDisabledWhileAPageFills) {
  // Walks report progress at every block, so this override stands in for a click that arrives
  // mid-walk.
  struct ClickingInteraction : ScriptedInteraction {
    std::function<void()> onProgress;
    void progress(int percent) override {
      ScriptedInteraction::progress(percent);
      onProgress();
    }
  };
  TableShape shape;
  shape.rowsPerBlock.assign(20, 300);
  build(shape);
  open(ListMode::kBlockMap);
  Button2Click(ws_, form_, ui_);
  ASSERT_TRUE(form_.Button4Enabled);

  ClickingInteraction clicking;
  std::vector<bool> enabledDuringWalk;
  // Records the button's state at each progress call, then tries to start the next page from
  // inside the walk.
  clicking.onProgress = [&] {
    enabledDuringWalk.push_back(form_.Button4Enabled);
    Button4Click(ws_, form_, clicking);
  };
  Button2Click(ws_, form_, clicking);
  // Sixteen progress calls during the first page's walk, none of them with the button enabled.
  EXPECT_EQ(enabledDuringWalk, std::vector<bool>(16, false));
  // The nested clicks started no second walk: the grid still holds only the first page.
  EXPECT_EQ(gridIds(form_.StringGrid1), Ids(0, 5100));
  EXPECT_TRUE(form_.Button4Enabled);
}

TEST_F(TableViewTest, StartPositionFromEdit10) {
  struct Case {
    const char* edit10;
    std::vector<std::string> ids;
    bool reported;
  };
  // With 12 blocks of 10 rows, position "10" starts at block 10 and yields IDs 100 to 119, while
  // the padded " 11 " is read as 11 and yields 110 to 119. "12" (the list length) and "99" give no
  // rows and no message; text, a negative number and an empty box are reported.
  const Case cases[] = {
      {"10", Ids(100, 20), false},
      {" 11 ", Ids(110, 10), false},
      {"12", {}, false},
      {"99", {}, false},
      {"abc", {}, true},
      {"-1", {}, true},
      {"", {}, true},
  };
  TableShape shape;
  shape.rowsPerBlock.assign(12, 10);
  build(shape);
  open(ListMode::kBlockMap);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit10);
    // A fresh interaction each case, so each case's messages are checked alone.
    ScriptedInteraction ui;
    form_.CheckBox3 = true;
    form_.Edit10 = c.edit10;
    Button2Click(ws_, form_, ui);
    EXPECT_EQ(gridIds(form_.StringGrid1), c.ids);
    EXPECT_EQ(form_.Edit2, std::to_string(c.ids.size()));
    EXPECT_FALSE(form_.Button4Enabled);
    EXPECT_TRUE(form_.Button2Enabled);
    // The whole list is still built and counted whatever the start position.
    EXPECT_EQ(form_.Edit9, "共计12");
    if (c.reported) {
      EXPECT_EQ(ui.messages, std::vector<std::string>{"\"" + std::string(c.edit10) +
                                                      "\" is not a block list position"});
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
  }
}

TEST_F(TableViewTest, BlockMapsPickBlocksByDataObject) {
  TableShape shape;
  shape.rowsPerBlock.assign(3, 5);
  auto& builder = build(shape);
  // A block of the table outside its segment, in space the bitmap marks free.
  oragen::TablespaceFile& users = builder.file(1);
  // Sixteen blocks past the next free block lies outside the segment, in space the bitmap marks
  // free, but the block still names the table's data object.
  const std::uint32_t stray = users.nextFreeBlock() + 16;
  oragen::HeapBlockLayout heap{kTableDataObj, 2, {{TableRow(1000)}}};
  oragen::PutHeapBlock(users.image(), stray, heap);

  struct Case {
    const char* name;
    bool skipFree;
    bool dictionaryRows;
    std::string edit4;
    std::vector<std::string> ids;
  };
  std::vector<std::string> withStray = Ids(0, 15);
  withStray.push_back("1000");
  // With free blocks included, the stray block adds ID 1000 to the 15 segment rows. CheckBox4
  // drops it, another data object matches nothing, and dictionary mode searches only SYSTEM.
  const Case cases[] = {
      {"every block naming the table", false, false, std::to_string(kTableDataObj), withStray},
      {"free blocks left out", true, false, std::to_string(kTableDataObj), Ids(0, 15)},
      {"other data object", false, false, "70012", {}},
      {"dictionary load searches SYSTEM only", false, true, std::to_string(kTableDataObj), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_.CheckBox4 = c.skipFree;
    open(ListMode::kBlockMap);
    ws_.dictionaryMode = c.dictionaryRows;
    ws_.table.columns = LoadColumnDefinitions(ws_.dictionary, kTableObj);
    PrepareGrid(ws_, form_);
    // LoadTableData is driven directly, so the list is cleared to keep one case's blocks out of
    // the next.
    ws_.blockList.clear();
    EXPECT_EQ(LoadTableData(ws_, form_, ui_, kTableObj, TextToInt(c.edit4), 0), 0);
    EXPECT_EQ(gridIds(form_.StringGrid1), c.ids);
    EXPECT_EQ(
        form_.Edit9,
        "共计" + std::to_string(c.ids.empty() ? 0 : c.ids.size() / 5 + (c.ids.size() % 5 != 0)));
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(TableViewTest, CheckBox2ReadsTheDataObjectFromEdit5) {
  TableShape shape;
  shape.rowsPerBlock.assign(2, 4);
  build(shape);
  open(ListMode::kBlockMap);
  // Edit4 now names a data object no block has, so rows appear only when CheckBox2 makes Edit5 the
  // source.
  selectTable(12345);  // a data object nothing has
  struct Case {
    bool checked;
    const char* edit5;
    std::vector<std::string> ids;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {false, "70011", {}, {}},
      {true, "70011", Ids(0, 8), {}},
      {true, "70O11", {}, {"\"70O11\" is not a data object number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.checked ? "checked " : "unchecked ") + c.edit5);
    ScriptedInteraction ui;
    form_.CheckBox2 = c.checked;
    form_.edit5 = c.edit5;
    Button2Click(ws_, form_, ui);
    EXPECT_EQ(gridIds(form_.StringGrid1), c.ids);
    EXPECT_EQ(ui.messages, c.messages);
    EXPECT_TRUE(form_.Button2Enabled);
  }
}

// A block that cannot be read costs its own rows only: the walk goes on, and
// the end of the list says what was lost.
TEST_F(TableViewTest, UnreadableBlockIsCountedAndTheWalkGoesOn) {
  TableShape shape;
  shape.rowsPerBlock.assign(30, 10);
  shape.extentBlocks = 64;
  auto& builder = build(shape);
  oragen::DatafileImage& image = builder.file(1).image();
  const std::uint32_t size = image.design().blockCount;  // 70 blocks, data in 9..38
  // The extent map lists the file's last blocks first; the very last block is
  // cut short, so the walk meets it in the middle of the list.
  oragen::SegmentHeaderLayout header;
  header.blockNo = segment_.headerBlock;
  header.dataObject = kTableDataObj;
  ASSERT_EQ(segment_.headerBlock, 8u);
  // Extents here are file, first block and count: blocks 30 to 69 come first, then 8 to 29. Data
  // blocks 30 to 38 hold IDs 210 to 299, so those come out before IDs 0 to 209.
  header.extents = {{kUserFileNo, 30, size - 30}, {kUserFileNo, 8, 22}};
  image.putSegmentHeader(header);
  // Block 69 keeps 6144 of its 8192 bytes and is read after blocks 30 to 68 and before block 8.
  image.shortenLastBlock(image.design().blockSize * 3 / 4);
  open(ListMode::kSegmentHeader);
  // All 300 rows fit one page, so the walk must clear the button that was left set.
  form_.Button4Enabled = true;
  Button2Click(ws_, form_, ui_);

  EXPECT_EQ(ui_.messages, std::vector<std::string>{"get data error (1 block could not be read)"});
  std::vector<std::string> expected = Ids(210, 90);
  const std::vector<std::string> rest = Ids(0, 210);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(gridIds(form_.StringGrid1), expected);
  EXPECT_EQ(form_.Edit2, "300");
  EXPECT_FALSE(form_.Button4Enabled);
  EXPECT_TRUE(form_.Button2Enabled);
  // size - 31 is 39, block 69's zero-based position in the list, since blocks 30 to 69 fill
  // positions 0 to 39.
  EXPECT_NE(logText().find("data page" + std::to_string(size - 31) + "get data error"),
            std::string::npos);
  EXPECT_EQ(ws_.readReport.unreadable, 1);
  EXPECT_EQ(ws_.readReport.rowsDelivered, 300);
  EXPECT_EQ(form_.Label9, ws_.readReport.summary());
  EXPECT_NE(logText().find("read report " + ws_.readReport.summary()), std::string::npos);
}

TEST_F(TableViewTest, UnreadableExtentMapIsAFailedRead) {
  TableShape shape;
  shape.rowsPerBlock.assign(2, 4);
  build(shape);
  open(ListMode::kSegmentHeader);
  // The extent map cannot be read, so no block list exists and the message names the data object.
  ws_.table.headerFile = 9;  // no such file open
  Button2Click(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"get table ID70011data error"});
  // Only the header row and the extra row remain, yet the column headers are set.
  EXPECT_EQ(form_.StringGrid1.RowCount(), 2);
  EXPECT_EQ(form_.StringGrid1.Cell(1, 0), "ID");
  EXPECT_TRUE(form_.Button2Enabled);
  EXPECT_NE(ws_.viewState, kViewTableShown);
}

TEST_F(TableViewTest, HiddenGridKeepsTheSelectedObjectsRowsOnly) {
  TableShape shape;
  shape.rowsPerBlock.assign(3, 6);
  // IDs cycle 5, 6, 7 and NAME is "L<n>", so ID 7 falls on rows 2, 5, up to 17, which is six rows.
  shape.values = [](std::uint64_t n) -> std::vector<oragen::ColumnValue> {
    return {oragen::EncodeNumber(std::to_string(5 + n % 3)),
            oragen::Ascii("L" + std::to_string(n))};
  };
  build(shape);
  open(ListMode::kSegmentHeader);
  const NodeId user = form_.TreeView1.AddChild(form_.TreeView1.Root(), "SCOTT", 8, 0);
  const NodeId category = form_.TreeView1.AddChild(user, "PROCEDURE", kCategoryProcedure, 2);
  // The selected node's object number is 7, and the hidden grid keeps only rows whose ID is 7.
  form_.TreeView1.selected = form_.TreeView1.AddChild(category, "P", 7, 5);
  ws_.grid2Mode = true;
  form_.StringGrid1.SetRowCount(7);
  Button2Click(ws_, form_, ui_);

  const StringGrid& hidden = form_.StringGrid2;
  ASSERT_EQ(hidden.RowCount(), 2 + 6);
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(hidden.Cell(0, row), std::to_string(row));
    EXPECT_EQ(hidden.Cell(1, row), "7");
    // The hidden grid's row r holds L(3r-1), so row 1 holds L2 and row 6 holds L17.
    EXPECT_EQ(hidden.Cell(2, row), "L" + std::to_string(3 * row - 1));
  }
  // The visible grid's preset row count is left as it was while the hidden grid is filled.
  EXPECT_EQ(form_.StringGrid1.RowCount(), 7);
}

// The dictionary side of a table: what the tree's selection puts in the boxes.
TEST_F(TableViewTest, SelectingATableNodeStartsTheView) {
  TableShape shape;
  shape.rowsPerBlock.assign(2, 3);
  build(shape);
  open(ListMode::kSegmentHeader);
  // The TAB$ entry holds the object, data object, header file and header block the selection
  // copies into the boxes and table.
  ws_.dictionary.sysTables.push_back(
      {kTableObj, kTableDataObj, static_cast<std::int32_t>(kUserFileNo),
       static_cast<std::int32_t>(segment_.headerBlock), kMissingNumber});
  ObjectTree& tree = form_.TreeView1;
  const NodeId user = tree.AddChild(tree.Root(), "SCOTT", 8, 0);
  const NodeId tables = tree.AddChild(user, "TABLE", kCategoryTable, 1);
  const NodeId triggers = tree.AddChild(user, "TRIGGER", kCategoryTrigger, 4);
  const NodeId table = tree.AddChild(tables, "EMP", kTableObj, 5);
  const NodeId trigger = tree.AddChild(triggers, "EMP", kTableObj, 5);
  form_.Edit3 = form_.Edit4 = form_.Edit16 = "";
  form_.CheckBox3 = true;
  form_.Edit10 = "1";

  // A user node, a category node and a trigger that shares the table's object number are not
  // tables, so nothing is filled.
  for (NodeId notATable : {user, tables, trigger}) {
    TreeView1Change(ws_, form_, ui_, notATable);
    EXPECT_EQ(form_.StringGrid1.ColCount(), 1);
    EXPECT_EQ(form_.Edit3, "");
  }
  // A running data command makes the selection do nothing, even on a table node.
  form_.Button2Enabled = false;  // a data command is running
  TreeView1Change(ws_, form_, ui_, table);
  EXPECT_EQ(form_.Edit3, "");

  form_.Button2Enabled = true;
  // Cleared so that the six rows found below show the selection supplied the header block from the
  // TAB$ entry.
  ws_.table.headerBlock = 0;
  TreeView1Change(ws_, form_, ui_, table);
  // The selection unchecks CheckBox3, so Edit10's "1" is ignored and the rows start at ID 0.
  EXPECT_FALSE(form_.CheckBox3);
  EXPECT_EQ(form_.Label8, "EMP");
  EXPECT_EQ(form_.Edit3, "70001");
  EXPECT_EQ(form_.Edit4, "70011");
  EXPECT_EQ(form_.Edit16, "0");
  EXPECT_FALSE(ws_.table.indexOrganized);
  EXPECT_EQ(gridIds(form_.StringGrid1), Ids(0, 6));
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace kestrel

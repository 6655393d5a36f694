// Tables exported to dump files the way `kestrel-cli dump` does it, from
// copies of the sample database damaged with fixed seeds: extent maps, data
// object numbers, planted and wiped blocks, cut files and flipped bytes.
// Whatever the damage, a dump holds only the table's rows, each once, its read
// report adds up, and an export that lost blocks never says it read them all.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "datafile/segment_header.h"
#include "shell/load_dictionary.h"
#include "dump_reader.h"
#include "shell/data_export.h"
#include "i18n/message_table.h"
#include "oragen/block_layout.h"
#include "oragen/file_surgery.h"
#include "oragen/sample_database.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using datafile_test::TempDir;
using Record = std::vector<std::uint8_t>;

constexpr std::uint32_t kBlockSize = 8192;
constexpr oragen::Endian kEndian = oragen::Endian::kLittle;
constexpr std::uint32_t kRounds = 32;

// A table the rounds export, where its segment lies in the user datafiles,
// and the rows it truly holds, as dump records.
struct TableUnderTest {
  std::string owner, name;
  std::size_t file = 0;  // 0 users01.dbf (ASSM), 1 users02.dbf (MSSM)
  bool assm = false;
  std::uint32_t header = 0;
  std::uint32_t firstBlock = 0, blocks = 0;  // the segment's blocks (one run in the sample)
  std::set<Record> records;
};

// One run of the program: a workspace, its form and the scripted answers.
struct Session {
  explicit Session(const TempDir& dir) : ws(EventLog(dir.file("log")), Settings{}) {
    ws.englishMessages = BuildEnglishMessages();
    ws.messages = ws.englishMessages;
    CreateMainForm(ws, form, ui);
  }

  // "2 tables" over the files; false when the dictionary did not load.
  bool load(const std::string& system, const std::vector<std::string>& users, bool fromSegments,
            bool skipFreeBlocks) {
    form.Edit1 = system;
    form.ListBox1 = users;
    form.chkseghead = fromSegments;
    form.CheckBox4 = skipFreeBlocks;
    LoadDictionary(ws, form, ui);
    return !ws.dictionaryMode;
  }

  // Exports OWNER.NAME with Yes and folder out, as the dump command answers;
  // returns whether the success box was shown.
  bool exportTable(const TableUnderTest& table, const std::string& out) {
    ObjectTree& tree = form.TreeView1;
    NodeId node = tree.Root();
    for (const std::string& text : {table.owner, std::string("TABLE"), table.name}) {
      TreeView1Click(ws.dictionary, tree, node, false);
      const NodeId parent = node;
      for (const NodeId c : tree.Node(parent).children) {
        if (tree.Node(c).text == text) node = c;
      }
      if (node == parent) {
        ADD_FAILURE() << "no node " << text;
        return false;
      }
    }
    tree.selected = node;
    TreeView1Change(ws, form, ui, node);
    ui.messages.clear();
    ui.yesNoAnswers = {true};
    ui.folderAnswers = {out};
    Button3Enter(ws);
    ExportTableData(ws, form, ui);
    const std::string success = "Prompt|" + ws.text(Msg::kImportSuccess) + table.name;
    for (const std::string& message : ui.messages) {
      if (message.rfind(success, 0) == 0) return true;
    }
    return false;
  }

  Workspace ws;
  MainFormModel form;
  test_util::ScriptedInteraction ui;
};

class DamagedTableReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sampleDir_ = new TempDir;
    const oragen::WrittenDatabase sample = oragen::WriteSampleDatabase(sampleDir_->file("db"));
    paths_ = sample.paths;  // system01, users01, users02
    ASSERT_EQ(paths_.size(), 3u);
    ASSERT_EQ(fs::path(paths_[2]).filename(), "users02.dbf");
    for (const auto& [owner, name, file] :
         {std::tuple{"HR", "BIG_ROWS", 1}, std::tuple{"SCOTT", "EMP", 0}}) {
      TableUnderTest& table = tables_.emplace_back();
      table.owner = owner;
      table.name = name;
      table.file = file;
      table.assm = file == 0;
      table.header = sample.database.table(owner, name).headerBlock;
    }
  }
  static void TearDownTestSuite() {
    delete sampleDir_;
    sampleDir_ = nullptr;
  }

  // The pristine copy read in both modes: every row, nothing lost, the same
  // records either way; and where each table's segment lies.
  void learnTruth() {
    for (const bool fromSegments : {true, false}) {
      Session s(dir_);
      ASSERT_TRUE(s.load(paths_[0], {paths_[1], paths_[2]}, fromSegments, false));
      for (TableUnderTest& table : tables_) {
        const std::string out = dir_.file("truth-" + table.name + (fromSegments ? "-seg" : ""));
        fs::create_directories(out);
        ASSERT_TRUE(s.exportTable(table, out)) << s.ui.messages.front();
        EXPECT_EQ(s.ws.readReport.lostBlocks(), 0);
        std::string error;
        const auto dump =
            dump_test::ParseDump(dump_test::ReadWholeFile(out + "/" + table.name + ".dmp"), error);
        ASSERT_TRUE(dump) << error;
        const std::set<Record> records(dump->records.begin(), dump->records.end());
        ASSERT_EQ(records.size(), dump->records.size()) << "the sample has no equal rows";
        if (fromSegments) {
          table.records = records;
          std::vector<Extent> extents;
          ASSERT_EQ(ReadSegmentExtents(s.ws.files, table.file == 0 ? 4 : 5, table.header, extents),
                    0);
          table.firstBlock = static_cast<std::uint32_t>(extents.front().firstBlock);
          const Extent& last = extents.back();
          table.blocks =
              static_cast<std::uint32_t>(last.firstBlock + last.length) - table.firstBlock;
        } else {
          EXPECT_EQ(records, table.records);
        }
      }
    }
    ASSERT_EQ(tables_[0].records.size(), 12000u);
    ASSERT_EQ(tables_[1].records.size(), 14u);
  }

  // Applies one damage drawn from random to the user datafile copies and
  // says what it did, so a failing round can be repeated by hand.
  std::string damage(std::mt19937& random, const std::vector<std::string>& users) {
    const TableUnderTest& table = tables_[random() % tables_.size()];
    const std::string& path = users[table.file];
    const std::string name = fs::path(path).filename().string() + " ";
    const std::uint32_t segmentBlock = table.firstBlock + random() % table.blocks;
    const auto hostile = [&random]() -> std::uint32_t {
      switch (random() % 5) {
        case 0:
          return 0;
        case 1:
          return 1 + random() % 64;
        case 2:
          return 0xFFFFFF;
        case 3:
          return 0xFFFFFFFF;
        default:
          return static_cast<std::uint32_t>(random());
      }
    };
    const std::uint64_t mapBase =
        std::uint64_t{table.header} * kBlockSize + oragen::layout::ExtentMapBase(table.assm);
    switch (random() % 8) {
      case 0: {
        const std::uint32_t entry = random() % 8, length = hostile();
        oragen::SetExtentLength(path, kBlockSize, kEndian, table.header, table.assm, entry, length);
        return name + "extent " + std::to_string(entry) + " length " + std::to_string(length);
      }
      case 1: {
        const std::uint32_t count = hostile();
        oragen::SetExtentCount(path, kBlockSize, kEndian, table.header, table.assm, count);
        return name + "extent count " + std::to_string(count);
      }
      case 2: {  // an extent starting elsewhere: another file, block or segment
        const std::uint32_t entry = random() % 8;
        const std::uint32_t rdba =
            random() % 2 ? oragen::layout::Rdba(random() % 8, random() % 100) : hostile();
        oragen::SetFileU32(
            path,
            mapBase + oragen::layout::kFirstExtent + entry * oragen::layout::kExtentEntryBytes,
            rdba, kEndian);
        oragen::FixFileBlockChecksum(path, kBlockSize, table.header);
        return name + "extent " + std::to_string(entry) + " first block RDBA " +
               std::to_string(rdba);
      }
      case 3: {  // never the number of a table under test: that block would be its
        const std::uint32_t object = random() % 2 ? hostile() : 70010;  // the dropped table
        oragen::SetBlockDataObject(path, kBlockSize, segmentBlock, object, kEndian);
        return name + "block " + std::to_string(segmentBlock) + " data object " +
               std::to_string(object);
      }
      case 4: {  // another object's block planted: never one of a table under test
        const std::size_t from = random() % users.size();
        const std::uint32_t fromBlock = random() % 64;
        for (const TableUnderTest& other : tables_) {
          if (other.file == from && fromBlock >= other.firstBlock &&
              fromBlock < other.firstBlock + other.blocks) {
            return "nothing (a table's own block drawn to plant)";
          }
        }
        oragen::CopyBlockInto(users[from], fromBlock, path, segmentBlock, kBlockSize, kEndian,
                              table.file == 0 ? 4 : 5);
        return name + "block " + std::to_string(segmentBlock) + " replaced by block " +
               std::to_string(fromBlock) + " of " + fs::path(users[from]).filename().string();
      }
      case 5: {
        const std::uint32_t block = random() % 4 == 0 ? 1 : segmentBlock;
        oragen::ZeroFileBlock(path, kBlockSize, block);
        return name + "block " + std::to_string(block) + " zeroed";
      }
      case 6: {
        const std::uint64_t size = oragen::FileSize(path);
        const std::uint64_t cut = size == 0 ? 0 : random() % size;
        oragen::TruncateFile(path, cut);
        return name + "cut to " + std::to_string(cut) + " bytes";
      }
      default: {  // breaks the block's checksum
        const std::uint64_t offset =
            std::uint64_t{segmentBlock} * kBlockSize + random() % kBlockSize;
        const auto mask = static_cast<std::uint8_t>(1 + random() % 255);
        if (offset >= oragen::FileSize(path)) return "nothing (past the cut)";
        oragen::FlipFileByte(path, offset, mask);
        return name + "byte " + std::to_string(offset) + " ^ " + std::to_string(mask);
      }
    }
  }

  // Exports the table from a damaged copy and checks the dump against the truth.
  void checkExport(Session& s, const TableUnderTest& table, const std::string& out) {
    SCOPED_TRACE(table.owner + "." + table.name);
    fs::create_directories(out);
    const bool succeeded = s.exportTable(table, out);
    const std::string path = out + "/" + table.name + ".dmp";
    if (!fs::exists(path)) {
      EXPECT_FALSE(succeeded) << "a success without a dump file";
      return;
    }
    std::string error;
    const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile(path), error);
    ASSERT_TRUE(dump) << error;
    std::set<Record> seen;
    std::size_t foreign = 0, twice = 0;
    for (const Record& record : dump->records) {
      foreign += table.records.count(record) == 0 ? 1 : 0;
      twice += seen.insert(record).second ? 0 : 1;
    }
    EXPECT_EQ(foreign, 0u) << "rows not the table's";
    EXPECT_EQ(twice, 0u) << "rows given twice";
    if (!succeeded) return;  // the message says why the dump is not whole

    EXPECT_TRUE(dump->trailer);
    const ReadReport& report = s.ws.readReport;
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.rowsDelivered, static_cast<std::int64_t>(dump->records.size()));
    // A dump takes no row from a block whose checksum fails.
    EXPECT_EQ(report.rowsSalvaged, 0);
    EXPECT_EQ(report.checksumFailedRead, 0);
    // Each listed block is counted once at most, by what became of it (a
    // damaged extent map is a loss but no listed block).
    EXPECT_LE(report.blocksWithRows + report.otherObject + report.neverFormatted +
                  report.spaceBlocks + report.jumped + report.lostBlocks() - report.damagedMaps,
              report.blocksListed)
        << report.summary();
    EXPECT_LE(report.blocksWithRows, report.rowsDelivered);
    const bool toldLoss = s.ui.messages.back().find("could not be read") != std::string::npos;
    EXPECT_EQ(toldLoss, report.lostBlocks() > 0) << s.ui.messages.back();
  }

  static inline TempDir* sampleDir_ = nullptr;
  static inline std::vector<std::string> paths_;
  static inline std::vector<TableUnderTest> tables_;
  TempDir dir_;
};

TEST_F(DamagedTableReadTest, DumpsHoldOnlyTheTablesRowsWhateverTheDamage) {
  ASSERT_NO_FATAL_FAILURE(learnTruth());
  std::uint32_t roundsRead = 0;
  for (std::uint32_t seed = 1; seed <= kRounds; ++seed) {
    std::mt19937 random(seed);
    const std::string round = dir_.file("round" + std::to_string(seed));
    fs::create_directories(round);
    std::vector<std::string> users;
    for (const std::string& pristine : {paths_[1], paths_[2]}) {
      users.push_back(round + "/" + fs::path(pristine).filename().string());
      fs::copy_file(pristine, users.back());
    }
    std::string damages;
    for (int d = 1 + static_cast<int>(random() % 4); d > 0; --d) {
      try {
        damages += damage(random, users) + "; ";
      } catch (const std::exception& e) {  // e.g. a block past an earlier cut
        damages += std::string("nothing (") + e.what() + "); ";
      }
    }
    const bool fromSegments = random() % 2 == 0;
    const bool skipFree = !fromSegments && random() % 2 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 (fromSegments ? ", segment headers" : ", full scan") +
                 (skipFree ? " skipping free blocks" : "") + ": " + damages);

    Session s(dir_);
    if (!s.load(paths_[0], users, fromSegments, skipFree)) {
      EXPECT_FALSE(s.ui.messages.empty()) << "a load that stopped without a word";
      continue;
    }
    ++roundsRead;
    for (const TableUnderTest& table : tables_) checkExport(s, table, round + "/out");
    fs::remove_all(round);
  }
  // Damage that stops every load would leave nothing tested.
  EXPECT_GE(roundsRead, kRounds / 2);
}

}  // namespace
}  // namespace kestrel

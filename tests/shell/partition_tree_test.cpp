// The window's side of partitioned tables: the tree shows a table's
// partitions under it (a composite partition's subpartitions under the
// partition) in partition order, and selecting the table, a partition or a
// subpartition reads just those rows into the grid, with a report that names
// what was read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i18n/message_table.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"
#include "scripted_interaction.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/whole_run_export.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

oragen::RowValues Row(int id) { return {oragen::EncodeNumber(std::to_string(id))}; }

oragen::PartitionDef Part(const std::string& name, std::vector<oragen::RowValues> rows) {
  oragen::PartitionDef p;
  p.name = name;
  p.rows = std::move(rows);
  return p;
}

class PartitionTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-partition-tree-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    oragen::DatabaseDef db;
    db.users = {{"KIT", 90}};
    db.tablespaces = {{"PART_A", 4, true}};
    db.datafiles = {{"part_a01.dbf", 4, "PART_A"}};
    oragen::TableDef range{"KIT", "SALES", "PART_A"};
    range.columns = {oragen::ColumnDef{"ID"}};
    oragen::PartitionDef hidden = Part("P0", {Row(0)});
    hidden.hidden = true;
    range.partitions = {Part("P2", {Row(3)}), Part("P1", {Row(1), Row(2)}), hidden};
    range.partitions[0].partNo = 20;  // listed first, read second
    range.partitions[1].partNo = 10;
    range.partitions[2].partNo = 5;
    oragen::TableDef composite{"KIT", "COMPO", "PART_A"};
    composite.columns = {oragen::ColumnDef{"ID"}};
    oragen::PartitionDef q1 = Part("Q1", {});
    q1.subpartitions = {Part("S1", {Row(10)}), Part("S2", {Row(11)})};
    composite.partitions = {q1};
    db.tables = {range, composite};
    files_ = new std::vector<std::string>(oragen::BuildDatabase(db).writeTo(dir_->string()));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete files_;
  }

  PartitionTreeTest() : ws_(EventLog((*dir_ / "log").string()), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
    form_.Edit1 = files_->at(0);
    form_.ListBox1 = {files_->at(1)};
    LoadDictionary(ws_, form_, ui_);
  }

  // The node reached from the root through texts, filling nodes on the way.
  NodeId nodeAt(const std::vector<std::string>& path) {
    ObjectTree& tree = form_.TreeView1;
    NodeId node = tree.Root();
    for (const std::string& text : path) {
      TreeView1Click(ws_.dictionary, tree, node, false);
      NodeId found = -1;
      for (NodeId child : tree.Node(node).children) {
        if (tree.Node(child).text == text) found = child;
      }
      if (found < 0) {
        ADD_FAILURE() << "no node " << text;
        return tree.Root();
      }
      node = found;
    }
    return node;
  }

  std::vector<std::string> childTexts(NodeId node) const {
    std::vector<std::string> texts;
    for (NodeId child : form_.TreeView1.Node(node).children) {
      texts.push_back(form_.TreeView1.Node(child).text);
    }
    return texts;
  }

  std::string gridIds() const {
    std::string ids;
    for (int row = 1; row < form_.StringGrid1.RowCount() - 1; ++row) {
      ids += form_.StringGrid1.Cell(1, row) + " ";
    }
    return ids;
  }

  static fs::path* dir_;
  static std::vector<std::string>* files_;
  Workspace ws_;
  MainFormModel form_;
  test_util::ScriptedInteraction ui_;
};

fs::path* PartitionTreeTest::dir_ = nullptr;
std::vector<std::string>* PartitionTreeTest::files_ = nullptr;

TEST_F(PartitionTreeTest, TreeShowsPartitionsInPartitionOrderWithoutHiddenFragments) {
  ASSERT_FALSE(ws_.dictionaryMode) << "the dictionary did not load";
  EXPECT_EQ(childTexts(nodeAt({"KIT", "TABLE", "SALES"})), (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(childTexts(nodeAt({"KIT", "TABLE", "COMPO"})), (std::vector<std::string>{"Q1"}));
  EXPECT_EQ(childTexts(nodeAt({"KIT", "TABLE", "COMPO", "Q1"})),
            (std::vector<std::string>{"S1", "S2"}));
}

TEST_F(PartitionTreeTest, SelectingATablePartitionOrSubpartitionReadsItsRows) {
  struct Case {
    std::vector<std::string> path;
    const char* ids;
    const char* read;  // the report's name, after the owner
  };
  const Case cases[] = {
      {{"KIT", "TABLE", "SALES"}, "1 2 3 ", "SALES"},
      {{"KIT", "TABLE", "SALES", "P2"}, "3 ", "SALES:P2"},
      {{"KIT", "TABLE", "COMPO"}, "10 11 ", "COMPO"},
      {{"KIT", "TABLE", "COMPO", "Q1"}, "10 11 ", "COMPO:Q1"},
      {{"KIT", "TABLE", "COMPO", "Q1", "S2"}, "11 ", "COMPO:Q1.S2"},
      {{"KIT", "TABLE", "SALES"}, "1 2 3 ", "SALES"},  // after a partition: the whole again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    const NodeId node = nodeAt(c.path);
    form_.TreeView1.selected = node;
    TreeView1Change(ws_, form_, ui_, node);
    EXPECT_EQ(gridIds(), c.ids);
    // The caption stays the table's: exports name their table by it.
    EXPECT_EQ(form_.Label8, c.path.at(2));
    EXPECT_EQ(ws_.readReport.table, "KIT." + std::string(c.read));
    EXPECT_TRUE(ws_.readReport.finished);
    EXPECT_EQ(ws_.readReport.lostBlocks(), 0);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// "import all" started on a partition runs from its table: the files are
// named by table, never by partition.
TEST_F(PartitionTreeTest, ExportRunFromAPartitionStartsAtItsTable) {
  const NodeId p2 = nodeAt({"KIT", "TABLE", "SALES", "P2"});
  form_.TreeView1.selected = p2;
  TreeView1Change(ws_, form_, ui_, p2);
  const fs::path out = *dir_ / "run";
  fs::create_directories(out);
  ui_.yesNoAnswers = {true, true};  // begin from this table; dump files
  ui_.folderAnswers = {out.string()};
  Button11Click(ws_, form_, ui_);
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(out)) {
    written.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(written, std::vector<std::string>{"SALES.dmp"});
  EXPECT_EQ(ws_.readReport.table, "KIT.SALES");
}

}  // namespace
}  // namespace kestrel

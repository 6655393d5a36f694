// The window reads the oragen shapes database's bigfile-tablespace table and
// its index-organized table with an overflow segment as the CLI does: every
// grid row whole (the overflow columns joined to the leaf's), nothing lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i18n/message_table.h"
#include "oragen/shapes_database.h"
#include "scripted_interaction.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The database is written once for the whole suite into a temporary directory, while each test
// gets a fresh workspace, form and scripted interaction that load the dictionary from it.
class ShapesWindowTest : public ::testing::Test {
 protected:
  // ASSERT_NE on mkdtemp leaves this function before dir_ is set when the temporary directory
  // cannot be made.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-shapes-window-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    files_ = new std::vector<std::string>(
        oragen::WriteShapesDatabase((*dir_ / "db").string(), 8192).paths);
  }
  // Removing the directory also removes the log that every test's workspace writes under it.
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete files_;
  }

  // LoadDictionary must come last: it reads the datafiles from Edit1 and ListBox1, which need the
  // form made by CreateMainForm.
  ShapesWindowTest() : ws_(EventLog((*dir_ / "log").string()), Settings{}) {
    ws_.englishMessages = BuildEnglishMessages();
    ws_.messages = ws_.englishMessages;
    CreateMainForm(ws_, form_, ui_);
    form_.Edit1 = files_->at(0);
    // The first written path goes into Edit1 and every other path into ListBox1.
    form_.ListBox1 = std::vector<std::string>(files_->begin() + 1, files_->end());
    LoadDictionary(ws_, form_, ui_);
  }

  // Selects SHAPES / TABLE / name in the tree, which reads its first page.
  void select(const std::string& name) {
    ObjectTree& tree = form_.TreeView1;
    NodeId node = tree.Root();
    for (const std::string& text : {std::string("SHAPES"), std::string("TABLE"), name}) {
      // The click fills the node's children, so it must come before they are searched.
      TreeView1Click(ws_.dictionary, tree, node, false);
      NodeId found = -1;
      for (NodeId child : tree.Node(node).children) {
        // If two children share a text, the last one wins.
        if (tree.Node(child).text == text) found = child;
      }
      // A missing node ends select here, before anything is selected, so the test's own checks
      // then fail.
      ASSERT_GE(found, 0) << "no node " << text;
      node = found;
    }
    // The node is marked selected before TreeView1Change, in the same order the partition tests
    // use.
    tree.selected = node;
    TreeView1Change(ws_, form_, ui_, node);
  }

  static fs::path* dir_;
  static std::vector<std::string>* files_;
  Workspace ws_;
  MainFormModel form_;
  test_util::ScriptedInteraction ui_;
};

fs::path* ShapesWindowTest::dir_ = nullptr;
std::vector<std::string>* ShapesWindowTest::files_ = nullptr;

TEST_F(ShapesWindowTest, GridRowsAreWholeAndNothingIsLost) {
  struct Case {
    const char* table;
    std::size_t textColumn;  // grid column of the text checked against the builder's
    std::string (*text)(int id);
  };
  const Case cases[] = {
      {"BIG_EVENTS", 3, oragen::BigEventNote},
      {"IOT_NOTES", 3, oragen::IotNoteBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    select(c.table);
    // The loop below skips row 0 and the last row, so more than two rows means at least one row is
    // checked.
    ASSERT_GT(form_.StringGrid1.RowCount(), 2);
    for (int row = 1; row < form_.StringGrid1.RowCount() - 1; ++row) {
      // Column 1 holds the ID, and the builder's text function gives the expected text for that
      // ID.
      const int id = std::stoi(form_.StringGrid1.Cell(1, row));
      EXPECT_EQ(form_.StringGrid1.Cell(static_cast<int>(c.textColumn), row), c.text(id)) << id;
    }
    EXPECT_TRUE(ws_.readReport.finished);
    EXPECT_EQ(ws_.readReport.lostBlocks(), 0);
    EXPECT_EQ(ws_.readReport.brokenChains, 0);
  }
  // Neither table's read may show a message box.
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace kestrel

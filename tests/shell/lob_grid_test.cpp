// The window's grid shows LOB values read from their LOB segments whole: the
// shapes database's DOCS table (BasicFile and SecureFile, several chunks,
// empty and NULL values), read by selecting it in the tree, in both ways of
// listing blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/hex_text.h"
#include "i18n/message_table.h"
#include "oragen/database_builder.h"
#include "oragen/shapes_database.h"
#include "scripted_interaction.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The shapes database is built and written to disk once for the whole suite, because every case
// here reads the same datafiles; the two statics hold its directory and file paths until
// TearDownTestSuite frees them.
class LobGridTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the trailing XXXXXX in place, so pattern ends up holding the path of the
  // directory it made, and dir_ and files_ are only set once that directory exists.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-lob-grid-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    // writeTo returns the paths it wrote; the test takes the first as the SYSTEM datafile for
    // Edit1 and the next two as the user datafiles for ListBox1.
    files_ = new std::vector<std::string>(
        oragen::BuildDatabase(oragen::ShapesDatabase()).writeTo(dir_->string()));
  }
  // Removing the directory also removes the log folder that each test's EventLog writes under it,
  // and then both heap objects are released.
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete files_;
  }

  // These are heap pointers rather than plain members because gtest's suite hooks are static and
  // run once, outside any test object.
  static fs::path* dir_;
  static std::vector<std::string>* files_;
};

fs::path* LobGridTest::dir_ = nullptr;
std::vector<std::string>* LobGridTest::files_ = nullptr;

TEST_F(LobGridTest, SelectingTheTableShowsEveryValueWhole) {
  // chkseghead picks how the table's blocks are listed, from segment headers or by a full scan,
  // and both ways must fill the same grid.
  for (bool segmentHeaders : {true, false}) {
    SCOPED_TRACE(segmentHeaders ? "segment headers" : "full scan");
    Workspace ws(EventLog((*dir_ / "log").string()), Settings{});
    ws.englishMessages = BuildEnglishMessages();
    ws.messages = ws.englishMessages;
    MainFormModel form;
    test_util::ScriptedInteraction ui;
    CreateMainForm(ws, form, ui);
    form.Edit1 = files_->at(0);
    form.ListBox1 = {files_->at(1), files_->at(2)};
    form.chkseghead = segmentHeaders;
    LoadDictionary(ws, form, ui);
    ASSERT_FALSE(ws.dictionaryMode) << "the dictionary did not load";

    ObjectTree& tree = form.TreeView1;
    NodeId node = tree.Root();
    // The first click on a node is what fills its children, so each node is clicked before its
    // children are searched, down from the root through SHAPES and TABLE to DOCS.
    for (const char* text : {"SHAPES", "TABLE", "DOCS"}) {
      TreeView1Click(ws.dictionary, tree, node, false);
      NodeId found = -1;
      for (NodeId child : tree.Node(node).children) {
        if (tree.Node(child).text == text) found = child;
      }
      ASSERT_GE(found, 0) << text;
      node = found;
    }
    tree.selected = node;
    TreeView1Change(ws, form, ui, node);

    // Seven grid rows: the header, the five DOCS rows and the trailing empty row.
    ASSERT_EQ(form.StringGrid1.RowCount(), 7);  // header, 5 rows, the empty last row
    for (int id = 1; id <= 5; ++id) {
      SCOPED_TRACE(id);
      // Columns 2 and 3 hold the two text LOBs of each id and column 4 holds the picture as hex,
      // and any missing value shows as "<NULL>".
      EXPECT_EQ(form.StringGrid1.Cell(2, id), oragen::DocsText(id, 1).value_or("<NULL>"));
      EXPECT_EQ(form.StringGrid1.Cell(3, id), oragen::DocsText(id, 2).value_or("<NULL>"));
      const auto picture = oragen::DocsPicture(id);
      EXPECT_EQ(form.StringGrid1.Cell(4, id), picture ? HexText(*picture) : "<NULL>");
    }
    EXPECT_EQ(ws.readReport.lobsOutOfRow, 0);
    EXPECT_EQ(ws.readReport.lobsCut, 0);
    EXPECT_TRUE(ui.messages.empty());
  }
}

}  // namespace
}  // namespace kestrel

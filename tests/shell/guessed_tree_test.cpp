// The window without the SYSTEM datafile: "2 tables" with the box beside the
// datafile list checked opens the user datafiles alone, the tree shows the
// groups of table blocks as tables of UNKNOWN, and selecting one reads its
// rows into the grid with the guessed types on the status line. Both byte
// orders: the first user datafile is what fixes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i18n/message_table.h"
#include "oragen/sample_database.h"
#include "scripted_interaction.h"
#include "shell/load_dictionary.h"
#include "shell/main_form_actions.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

TEST(GuessedTree, WithoutTheSystemDatafileTheGroupsAreTablesOfUnknown) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string pattern = (fs::temp_directory_path() / "kestrel-guessed-tree-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::vector<std::string> paths =
        oragen::WriteSampleDatabase(dir.string(), 8192, bigEndian).paths;

    Workspace ws(EventLog((dir / "log").string()), Settings{});
    ws.englishMessages = BuildEnglishMessages();
    ws.messages = ws.englishMessages;
    MainFormModel form;
    test_util::ScriptedInteraction ui;
    CreateMainForm(ws, form, ui);
    form.chknosystem = true;
    form.ListBox1 = {paths.at(1), paths.at(2)};
    LoadDictionary(ws, form, ui);
    ASSERT_FALSE(ws.dictionaryMode) << "the groups did not load";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(form.Label9.find("tables guessed"), std::string::npos) << form.Label9;

    ObjectTree& tree = form.TreeView1;
    ASSERT_EQ(tree.Node(tree.Root()).children.size(), 1u);
    const NodeId user = tree.Node(tree.Root()).children.front();
    EXPECT_EQ(tree.Node(user).text, "UNKNOWN");
    TreeView1Click(ws.dictionary, tree, user, false);
    NodeId tables = -1;
    for (NodeId child : tree.Node(user).children) {
      if (tree.Node(child).text == "TABLE") tables = child;
    }
    ASSERT_GE(tables, 0);
    TreeView1Click(ws.dictionary, tree, tables, false);
    NodeId emp = -1;
    for (NodeId child : tree.Node(tables).children) {
      if (tree.Node(child).text == "OBJ_70002") emp = child;
    }
    ASSERT_GE(emp, 0);

    form.TreeView1.selected = emp;
    TreeView1Change(ws, form, ui, emp);
    // SCOTT.EMP: 14 rows, the first SMITH's, hired 1980-12-17.
    EXPECT_EQ(form.StringGrid1.RowCount() - 2, 14);
    EXPECT_EQ(form.StringGrid1.Cell(1, 1), "7369");
    EXPECT_EQ(form.StringGrid1.Cell(2, 1), "SMITH");
    EXPECT_EQ(form.StringGrid1.Cell(5, 1).substr(0, 10), "1980-12-17");
    EXPECT_EQ(ws.readReport.lostBlocks(), 0);
    EXPECT_NE(form.Label9.find("COL5 DATE (14 of 14 values)"), std::string::npos) << form.Label9;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kestrel

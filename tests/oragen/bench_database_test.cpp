// The benchmark database as the program opens it: "2 tables" on a small one,
// then BENCH.T paged to its end from the segment header's extent map and by
// full scan, every row there and the first ones carrying the generated values.
#include "oragen/bench_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "shell/load_dictionary.h"
#include "i18n/message_table.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"
#include "shell/main_form_actions.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

// Searches only the direct children of node. On no match the test is marked failed and -1 is
// returned, which the callers' ASSERT_GE then stops on.
NodeId Child(const ObjectTree& tree, NodeId node, const std::string& text) {
  for (NodeId c : tree.Node(node).children) {
    if (tree.Node(c).text == text) return c;
  }
  ADD_FAILURE() << "no node " << text;
  return -1;
}

// Skips column 0 and returns the cells of columns 1 onward. Row 0 holds the column names and later
// rows hold values.
std::vector<std::string> GridRow(const StringGrid& grid, int row) {
  std::vector<std::string> cells;
  for (int col = 1; col < grid.ColCount(); ++col) cells.push_back(grid.Cell(col, row));
  return cells;
}

TEST(BenchDatabase, BenchTableReadsWholeFromSegmentHeadersAndByFullScan) {
  TempDir dir;
  constexpr std::uint32_t kSizeMiB = 2;
  const oragen::WrittenDatabase written = oragen::WriteBenchDatabase(dir.dir(), kSizeMiB);
  const oragen::BuiltTable& table = written.database.table("BENCH", "T");
  ASSERT_EQ(written.paths.size(), 2u);
  // Two extents of 1 MiB and the file's 16 blocks of header area and slack.
  EXPECT_EQ(std::filesystem::file_size(written.paths[1]), (kSizeMiB << 20) + 16 * 8192);
  // At 8K per block there are 128 blocks per MiB, so with 2 MiB the table must hold more than 2 ×
  // 128 × 70 = 17920 rows, over 70 rows per block on average.
  EXPECT_GT(table.rowCount, kSizeMiB * 128 * 70);

  // The same files are read twice: once with chkseghead set, so extents come from the segment
  // header's extent map, and once by full scan. Both passes must deliver every row.
  for (bool fromSegmentHeaders : {true, false}) {
    SCOPED_TRACE(fromSegmentHeaders ? "segment headers" : "full scan");
    // A fresh workspace, form and scripted UI on each pass keeps the second read from reusing the
    // first one's dictionary or read report.
    Workspace ws(EventLog(dir.file("log")), Settings{});
    ws.messages = BuildEnglishMessages();
    MainFormModel form;
    ScriptedInteraction ui;
    CreateMainForm(ws, form, ui);
    form.Edit1 = written.paths[0];
    form.ListBox1 = {written.paths[1]};
    form.chkseghead = fromSegmentHeaders;
    LoadDictionary(ws, form, ui);
    // Any message shown through the scripted UI means loading failed, and the first one is printed
    // with the failure.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_FALSE(ws.dictionaryMode);
    EXPECT_EQ(ws.nlsCharacterSet, "AL32UTF8");

    ObjectTree& tree = form.TreeView1;
    const NodeId bench = Child(tree, tree.Root(), "BENCH");
    ASSERT_GE(bench, 0);
    // Each click fills in the children that the next Child lookup searches: BENCH, then its TABLE
    // node, then T.
    TreeView1Click(ws.dictionary, tree, bench, false);
    const NodeId tables = Child(tree, bench, "TABLE");
    ASSERT_GE(tables, 0);
    TreeView1Click(ws.dictionary, tree, tables, false);
    const NodeId t = Child(tree, tables, "T");
    ASSERT_GE(t, 0);
    // Selecting the table node fills StringGrid1 with the column names and the first rows, and can
    // enable Button4 for further pages.
    TreeView1Change(ws, form, ui, t);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();

    const StringGrid& grid = form.StringGrid1;
    EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"ID", "NAME", "CREATED", "AMOUNT",
                                                          "UPDATED", "RATIO", "CODE", "TAG"}));
    // Rows 0 and 1: pool places 0 and 2654435761 mod 4096 = 2481.
    EXPECT_EQ(GridRow(grid, 1),
              (std::vector<std::string>{"1", "Zhang Wei, customer no. 0 of region 0",
                                        "1990-01-01 00:00:00", "0.1", "1990-01-01 00:00:00.000000",
                                        "0", "C0000000", "0000AB00"}));
    EXPECT_EQ(GridRow(grid, 2), (std::vector<std::string>{
                                    "2", "María José, customer no. 47039 of region 56",
                                    "2021-10-18 09:27:33", "91797.61", "2021-10-18 09:27:33.306297",
                                    "354.42857142857144", "C0002481", "B109AB00"}));

    while (form.Button4Enabled) Button4Click(ws, form, ui);
    // Button4 is pressed until it is disabled. The report must then be finished, with every
    // generated row delivered, no lost blocks and no undecodable values.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ws.readReport.finished);
    EXPECT_EQ(ws.readReport.rowsDelivered, static_cast<std::int64_t>(table.rowCount));
    EXPECT_EQ(ws.readReport.lostBlocks(), 0);
    EXPECT_EQ(ws.readReport.undecodableValues, 0);
  }
}

}  // namespace
}  // namespace kestrel

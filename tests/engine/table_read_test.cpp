// Every table of the sample read through the engine (one thread and three,
// and a page at a time) gives exactly the rows of the window's pages joined,
// page for page, in both ways of finding a table's blocks, with the same
// completeness counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "export/sample_export_fixture.h"
#include "value_rows.h"

namespace kestrel {
namespace {

using Cells = std::vector<std::string>;

class EngineReadTest : public test_util::SampleExportTest,
                       public ::testing::WithParamInterface<bool> {
 protected:
  // The rows of every page "4 next 5000rows" reaches from the selected table,
  // and how many rows each page held.
  std::vector<Cells> pagesJoined(std::vector<std::size_t>& pageSizes) {
    std::vector<Cells> rows;
    for (;;) {
      const StringGrid& grid = form_.StringGrid1;
      pageSizes.push_back(static_cast<std::size_t>(grid.RowCount() - 2));
      for (int r = 1; r <= grid.RowCount() - 2; ++r) {
        Cells row;
        for (int c = 1; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
        rows.push_back(row);
      }
      if (!form_.Button4Enabled) return rows;
      Button4Click(ws_, form_, ui_);
    }
  }

  std::vector<DecodedRow> engineRows(std::int32_t objNo, int jobs, ReadReport& report) {
    std::optional<TableToRead> table = FindTableToRead(ws_.dictionary, objNo);
    EXPECT_TRUE(table);
    if (!table) return {};
    report.table = table->name;
    BlockSelection selection;
    selection.fromSegmentHeaders = GetParam();
    std::vector<std::int64_t> blocks;
    EXPECT_TRUE(ListTableBlocks(ws_.files, *table, selection, ws_.log, report, blocks).ok());
    RowReadSettings settings;
    settings.jobs = jobs;
    KeptRowsSink sink;
    EXPECT_TRUE(
        ReadTableRows(ws_.files, *table, blocks, settings, ws_.log, report, sink).ok());
    return sink.rows;
  }

  // The table read a page at a time by the engine; the size of each page.
  std::vector<DecodedRow> enginePages(std::int32_t objNo, std::vector<std::size_t>& pageSizes) {
    std::optional<TableToRead> table = FindTableToRead(ws_.dictionary, objNo);
    if (!table) return {};
    ReadReport report;
    BlockSelection selection;
    selection.fromSegmentHeaders = GetParam();
    std::vector<std::int64_t> blocks;
    (void)ListTableBlocks(ws_.files, *table, selection, ws_.log, report, blocks);
    std::vector<DecodedRow> rows;
    std::size_t next = 0;
    do {
      const std::size_t before = rows.size();
      next =
          ReadTablePage(ws_.files, *table, blocks, next, {}, ws_.log, report, rows);
      pageSizes.push_back(rows.size() - before);
    } while (next < blocks.size());
    return rows;
  }
};

TEST_P(EngineReadTest, EveryTableEqualsThePagesJoined) {
  form_.chkseghead = GetParam();
  load();
  int tables = 0;
  const ObjectTree& tree = form_.TreeView1;
  for (NodeId user : std::vector<NodeId>(tree.Node(tree.Root()).children)) {
    const std::string userName = tree.Node(user).text;
    const NodeId category = child(user, "TABLE");
    TreeView1Click(ws_.dictionary, form_.TreeView1, category, form_.CheckBox12);
    for (NodeId table : std::vector<NodeId>(tree.Node(category).children)) {
      const std::string name = userName + "." + tree.Node(table).text;
      SCOPED_TRACE(name);
      select(userName, tree.Node(table).text);
      std::vector<std::size_t> pageSizes;
      const std::vector<Cells> pages = pagesJoined(pageSizes);
      const std::int64_t pagedRows = ws_.readReport.rowsDelivered;
      std::vector<std::size_t> enginePageSizes;
      EXPECT_EQ(test_util::DisplayRows(enginePages(tree.Node(table).data, enginePageSizes)), pages);
      EXPECT_EQ(enginePageSizes, pageSizes);
      for (int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        ReadReport report;
        EXPECT_EQ(test_util::DisplayRows(engineRows(tree.Node(table).data, jobs, report)), pages);
        EXPECT_EQ(report.rowsDelivered, pagedRows);
        EXPECT_EQ(report.lostBlocks(), 0);
      }
      ++tables;
    }
  }
  EXPECT_GE(tables, 10);
}

INSTANTIATE_TEST_SUITE_P(BlockLists, EngineReadTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("SegmentHeaders") : std::string("BlockMaps");
});

}  // namespace
}  // namespace kestrel

// Stored code export: the exchange sort by line number and the file text on
// small grids, then the popup command on the sample database's HR code, a
// dictionary without the stored-source table, cancel and an uncreatable file.
#include "shell/stored_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sample_export_fixture.h"

namespace kestrel {
namespace {

// A hidden grid as the fetch leaves it: header row, one row per (line, text), one empty row.
StringGrid SourceGrid(const std::vector<std::pair<std::string, std::string>>& lines) {
  StringGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(static_cast<int>(lines.size()) + 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid.SetCell(0, row, std::to_string(row));
    grid.SetCell(1, row, "900");
    grid.SetCell(2, row, lines[i].first);
    grid.SetCell(3, row, lines[i].second);
  }
  return grid;
}

TEST(StoredCode, SortsByLineNumberWithExchanges) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> rows;
    const char* text;
  };
  const Case cases[] = {
      {"out of order",
       {{"5", "five"}, {"7", "seven"}, {"1", "one"}},
       "create one\r\nfive\r\nseven\r\n"},
      // The exchange moves A behind B: equal numbers do not keep their order.
      {"equal line numbers",
       {{"5", "A"}, {"5", "B"}, {"1", "first"}},
       "create first\r\nB\r\nA\r\n"},
      {"text kept exactly",
       {{"2", "  x := 1;  "}, {"1", "PROCEDURE p IS"}},
       "create PROCEDURE p IS\r\n  x := 1;  \r\n"},
      // Stored lines end with their line feed; the file's CR LF replaces it.
      {"stored line feeds",
       {{"2", "END;"}, {"1", "PROCEDURE p IS\n"}},
       "create PROCEDURE p IS\r\nEND;\r\n"},
      {"no rows", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringGrid grid = SourceGrid(c.rows);
    ASSERT_TRUE(SortSourceLines(grid).ok());
    EXPECT_EQ(StoredCodeText(grid), c.text);
    // Row numbers and owners stay where they were.
    for (int row = 1; row <= grid.RowCount() - 2; ++row) {
      EXPECT_EQ(grid.Cell(0, row), std::to_string(row));
      EXPECT_EQ(grid.Cell(1, row), "900");
    }
  }
  StringGrid bad = SourceGrid({{"3", "c"}, {"<NULL>", "x"}, {"1", "a"}});
  const Status status = SortSourceLines(bad);
  EXPECT_EQ(status.message(), "'<NULL>' is not a valid integer value");
  EXPECT_EQ(bad.Cell(3, 1), "c");  // nothing moved
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample database loaded once; each test works on its own workspace.
class StoredCodeSample : public test_util::SampleExportTest {
 protected:
  StoredCodeSample() {
    load();
    ui_.messages.clear();
  }
  void select(const std::string& user, const std::string& category, const std::string& name) {
    selectObject(user, category, name);
  }
};

TEST_F(StoredCodeSample, ExportsEachKindOfCodeInLineOrder) {
  struct Case {
    const char* category;
    const char* name;
    const char* firstLine;
    const char* lastLine;
    std::size_t lines;
  };
  const Case cases[] = {
      {"PROCEDURE", "SECURE_DML", "create PROCEDURE secure_dml", "END secure_dml;", 9},
      {"FUNCTION", "ANNUAL_SALARY",
       "create FUNCTION annual_salary (p_empno IN NUMBER) RETURN NUMBER", "END annual_salary;", 7},
      {"TRIGGER", "CL_EMP_CHECK", "create TRIGGER cl_emp_check", "END;", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select("HR", c.category, c.name);
    const std::string path = dir_.file(std::string(c.name) + ".txt");
    ui_.saveAnswers = {path};
    ui_.messages.clear();
    N1Click(ws_, form_, ui_);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|success"});
    EXPECT_FALSE(ws_.grid2Mode);
    EXPECT_EQ(form_.Label8, c.name);
    EXPECT_EQ(form_.Edit3, std::to_string(kSourceTableObjNo));

    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), c.lines) << text;
    EXPECT_EQ(lines.front(), c.firstLine);
    EXPECT_EQ(lines.back(), c.lastLine);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("create "); }),
              1);
  }
}

TEST_F(StoredCodeSample, MissingSourceTableIsReportedAndNothingIsRead) {
  select("HR", "PROCEDURE", "SECURE_DML");
  const std::string label = form_.Label8;
  const auto dropTabRecord = [](Dictionary& d) {
    std::erase_if(d.sysTables, [](const TrdTAB& t) { return t.objNo == kSourceTableObjNo; });
  };
  const auto dropColumns = [](Dictionary& d) {
    std::erase_if(d.sysColumns,
                  [](const Trdsyscolumns& c) { return c.objNo == kSourceTableObjNo; });
  };
  for (const auto& damage : {+dropColumns, +dropTabRecord}) {
    damage(ws_.dictionary);
    const std::string path = dir_.file("code.txt");
    ui_.saveAnswers = {path};
    ui_.messages.clear();
    N1Click(ws_, form_, ui_);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].find("object 72"), std::string::npos) << ui_.messages[0];
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(ws_.grid2Mode);
    EXPECT_EQ(form_.Label8, label);
  }
}

TEST_F(StoredCodeSample, CancelAndUncreatableFile) {
  select("HR", "FUNCTION", "ANNUAL_SALARY");
  EXPECT_EQ(ui_.messages.size(), 0u);
  ui_.saveAnswers = {std::nullopt};
  N1Click(ws_, form_, ui_);
  EXPECT_TRUE(ui_.messages.empty());

  const std::string path = dir_.file("no-such-folder") + "/f.txt";
  ui_.saveAnswers = {path};
  N1Click(ws_, form_, ui_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find(path), std::string::npos);
  EXPECT_FALSE(ws_.grid2Mode);

  // A node that is not an object (level 2) does nothing, not even the dialog.
  form_.TreeView1.selected = form_.TreeView1.Node(*form_.TreeView1.selected).parent;
  ui_.dialogTitles.clear();
  N1Click(ws_, form_, ui_);
  EXPECT_TRUE(ui_.dialogTitles.empty());
}

}  // namespace
}  // namespace kestrel

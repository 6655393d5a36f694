// The insert statement, the value bound for each kind of cell, grid rows with
// exact numbers and bad-value cells loaded into SQLite, and the row filter's
// reading of integers and dates.
#include "shell/database_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "export/row_filter.h"
#include "oragen/values.h"
#include "rows/column_decoder.h"
#include "i18n/message_table.h"
#include "i18n/test_temp_dir.h"
#include "sqlite_reader.h"

namespace kestrel {
namespace {

// Builds a column description from only a name and a type number; every other field keeps its
// default.
Trdsyscolumns Column(std::string name, std::int32_t typeNo) {
  Trdsyscolumns c;
  c.name = std::move(name);
  c.typeNo = typeNo;
  return c;
}

// The values a page read for grid rows of these texts, as Oracle stores
// them: NUMBER and BINARY_FLOAT texts encoded ("INF" the infinity), and a
// "<bad value: WHAT>" text an undecodable value for WHAT, as the decoder
// would have made it.
std::vector<DecodedRow> PageValues(const std::vector<std::vector<std::string>>& cells,
                                   const std::vector<Trdsyscolumns>& columns) {
  constexpr std::string_view kBad = "<bad value: ";
  std::vector<DecodedRow> rows;
  for (const auto& texts : cells) {
    DecodedRow& row = rows.emplace_back(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::string& text = texts[k];
      if (text.starts_with(kBad)) {
        // Keeps the text between the prefix and the closing '>' as the reason, so "<bad value: x>"
        // marks the cell undecodable with reason "x" under the column's type number.
        row[k].setUndecodable(columns[k].typeNo, text.substr(kBad.size(), text.size() - kBad.size() - 1),
                              {});
        continue;
      }
      // Type number 100 is encoded as a little-endian BINARY_FLOAT from std::stof of the text,
      // with "INF" as positive infinity; every other column goes through EncodeNumber.
      const oragen::ValueBytes stored =
          columns[k].typeNo == 100
              ? oragen::EncodeBinaryFloat(text == "INF" ? std::numeric_limits<float>::infinity()
                                                        : std::stof(text),
                                          oragen::Endian::kLittle)
              : oragen::EncodeNumber(text);
      // Decoding the freshly encoded bytes fills the cell as a page read would, so the insert
      // binds a stored value rather than the grid text.
      DecodeValue(row[k], columns[k].typeNo, 0, Bytes(stored.data(), stored.size()),
                  DecodeContext());
    }
  }
  return rows;
}

// The statement starts with a space, double-quotes the table and each column name as given, and
// numbers its markers :p0, :p1, … in column order.
TEST(InsertStatement, QuotedUpperCaseNamesAndPlainTypedBinds) {
  // Every value is bound with its own type: no conversion function around a marker.
  EXPECT_EQ(InsertStatement("T", {Column("A", 2), Column("B", 12), Column("C", 23)}),
            " insert into \"T\"(\"A\",\"B\",\"C\") values (:p0,:p1,:p2)");
}

TEST(InsertGridRow, ExactNumbersAndBadValueCellsIntoSqlite) {
  test_util::TempDir dir;
  Workspace ws(EventLog(dir.file("log")), Settings{});
  ws.session->setServer("sqlite:" + dir.file("t.db"));
  ASSERT_TRUE(ws.session->connect().ok());
  ws.session->addSqlLine("CREATE TABLE \"T\" (\"ID\" NUMBER, \"B\" NUMBER, \"N\" NUMBER)");
  ASSERT_TRUE(ws.session->execute().ok());
  // Column B has type 100, so PageValues encodes it as BINARY_FLOAT; ID and N go through NUMBER
  // encoding.
  ws.table.columns = {Column("ID", 2), Column("B", 100), Column("N", 2)};
  MainFormModel form;
  // Label8 carries the table name, which appears both in the statement and in each bad-value log
  // line.
  form.Label8 = "T";
  // Column N probes the limits: 9223372036854775807 and -9223372036854775808 fit a signed 64-bit
  // integer and must land as integers, while one past the maximum, a fraction, 38 nines and
  // -1E-130 must land as reals.
  const std::vector<std::vector<std::string>> cells = {
      {"1", "1.5", "987654321098765432"},
      {"2", "<bad value: BINARY_FLOAT needs 4 bytes, got 2>", "9223372036854775807"},
      {"3", "2.5", "<bad value: NUMBER has no bytes>"},
      {"4", "INF", "-9223372036854775808"},
      {"5", "0", "9223372036854775808"},
      {"6", "0", "75184617.460622652574494179"},
      {"7", "0", "99999999999999999999999999999999999999"},
      {"8", "0", "-1E-130"},
  };
  form.StringGrid1.SetColCount(4);
  form.StringGrid1.SetRowCount(static_cast<int>(cells.size()) + 2);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Grid column 0 and row 0 stay empty; cells[r][c] goes to column c + 1, row r + 1, so grid
      // rows 1 to 8 are inserted below.
      form.StringGrid1.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, cells[r][c]);
    }
  }
  // Built from the same texts as the grid, so the grid's texts and the values the insert binds
  // agree.
  ws.gridValues = PageValues(cells, ws.table.columns);
  // PrepareInsert runs once before any InsertGridRow call.
  PrepareInsert(ws, form);
  for (int r = 1; r <= static_cast<int>(cells.size()); ++r) {
    EXPECT_EQ(InsertGridRow(ws, form, r, nullptr), InsertResult::kInserted) << r;
  }
  // A bad B cell binds NULL and its row still inserts; a bad N cell does the same, so row 3's N
  // has type null.
  const test_util::SqlRows expected = {
      {"1", "1.5", "integer", "987654321098765432"},
      {"2", "NULL", "integer", "9223372036854775807"},
      {"3", "2.5", "null", "NULL"},
      {"4", "Inf", "integer", "-9223372036854775808"},
      {"5", "0", "real", "~"},
      {"6", "0", "real", "~"},
      {"7", "0", "real", "~"},
      {"8", "0", "real", "~"},
  };
  // Reals are shown as '~' here because SQLite prints them to only 15 digits; the loop below
  // checks their values by ratio.
  EXPECT_EQ(test_util::QuerySqlite(dir.file("t.db"),
                                   "SELECT quote(ID), quote(B), typeof(N), CASE typeof(N) WHEN "
                                   "'real' THEN '~' ELSE quote(N) END FROM T ORDER BY ID"),
            expected);
  // Beyond 64 bits: the double nearest the text (SQLite prints 15 digits of it).
  for (const auto& row : test_util::QuerySqlite(
           dir.file("t.db"), "SELECT ID, N FROM T WHERE typeof(N) = 'real' ORDER BY ID")) {
    // ID r came from cells[r - 1], so its original N text is found at that index.
    const std::string& text = cells.at(std::stoul(row.at(0)) - 1).at(2);
    // A ratio within 1e-14 of 1 works for magnitudes from 1E-130 to 1E38 and for negative values,
    // where a fixed absolute tolerance would not.
    EXPECT_NEAR(std::strtod(row.at(1).c_str(), nullptr) / std::strtod(text.c_str(), nullptr), 1.0,
                1e-14)
        << text;
  }

  // Every file in the log folder is read and joined, so the check does not depend on which file
  // the event log wrote.
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("log"))) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    log += text.str();
  }
  // Each bad cell is logged with the table, its one-based grid row, the column name and the full
  // bad-value text.
  for (const char* line :
       {"bad value bound as NULL: table T, grid row 2, column B: <bad value: BINARY_FLOAT needs 4 "
        "bytes, got 2>",
        "bad value bound as NULL: table T, grid row 3, column N: <bad value: NUMBER has no "
        "bytes>"}) {
    EXPECT_NE(log.find(line), std::string::npos) << log;
  }
}

// A page's batch with a refused row is retried row by row: the other rows
// land, the refused one is logged, and each bad-value cell is logged once,
// before its row's own lines.
TEST(PageInsert, RefusedRowCostsOnlyItself) {
  test_util::TempDir dir;
  Workspace ws(EventLog(dir.file("log")), Settings{});
  ws.messages = BuildEnglishMessages();
  ws.session->setServer("sqlite:" + dir.file("t.db"));
  ASSERT_TRUE(ws.session->connect().ok());
  // The CHECK makes SQLite refuse only the row with ID 3, which fails the batch that holds rows 1
  // to 5.
  ws.session->addSqlLine("CREATE TABLE \"T\" (\"ID\" NUMBER CHECK (\"ID\" <> 3), \"B\" NUMBER)");
  ASSERT_TRUE(ws.session->execute().ok());
  ws.table.columns = {Column("ID", 2), Column("B", 100)};
  MainFormModel form;
  form.Label8 = "T";
  // With logdetail on, the expected entries below hold one line per landed row n, reading 40:n, 40
  // matching Gauge.
  form.logdetail = true;
  form.Gauge = 40;
  const std::vector<std::vector<std::string>> cells = {
      {"1", "1.5"}, {"2", "<bad value: x>"}, {"3", "0"}, {"4", "<bad value: y>"},
      {"5", "2"},   {"6", "3"},              {"7", "5"}, {"8", "4"},
  };
  ws.gridValues = PageValues(cells, ws.table.columns);
  form.StringGrid1.SetColCount(3);
  form.StringGrid1.SetRowCount(10);
  for (int r = 1; r <= 8; ++r) {
    form.StringGrid1.SetCell(1, r, cells[r - 1][0]);
    form.StringGrid1.SetCell(2, r, cells[r - 1][1]);
  }
  PrepareInsert(ws, form);
  PageInsert page(ws, form);
  // add only keeps rows 1 to 5; flush sends them and, on the refusal, retries each row alone, so 4
  // land and row 3 fails.
  for (int r = 1; r <= 5; ++r) ASSERT_TRUE(page.add(r, nullptr)) << r;
  page.flush();
  EXPECT_EQ(page.inserted(), 4);
  EXPECT_EQ(page.failed(), 1);
  ASSERT_TRUE(page.add(6, nullptr));
  page.flush();
  EXPECT_EQ(page.inserted(), 5);
  page.flush();  // nothing kept: nothing done
  EXPECT_EQ(page.inserted(), 5);
  // Rows 2 and 4 land despite their bad B cells, because those cells bind NULL.
  EXPECT_EQ(test_util::QuerySqlite(dir.file("t.db"), "SELECT group_concat(ID) FROM T"),
            (test_util::SqlRows{{"1,2,4,5,6"}}));

  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("log"))) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    log += text.str();
  }
  // Each entry's text (after the time stamp and "信息:"), cut to 44 bytes.
  std::vector<std::string> entries;
  const std::string marker = "信息:";
  // Each entry runs from its marker to the next CR LF, capped at 44 bytes; if no CR LF follows,
  // find gives npos and the cap of 44 applies.
  for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at)) {
    at += marker.size();
    entries.push_back(log.substr(at, std::min<std::size_t>(44, log.find("\r\n", at) - at)));
  }
  // Row 2's bad-value line comes before its 40:2 line; refused row 3 gives an error line with the
  // statement and a line with the CHECK failure, and no 40:3.
  const std::vector<std::string> expected = {
      "40:1",
      "bad value bound as NULL: table T, grid row 2",
      "40:2",
      "insert row error  insert into \"T\"(\"ID\",\"B\") ",
      "insert row 3: the statement failed: CHECK co",
      "bad value bound as NULL: table T, grid row 4",
      "40:4",
      "40:5",
      "40:6",
  };
  EXPECT_EQ(entries, expected) << log;
  // The refused statement's text in the log is followed by a line reading |3.
  EXPECT_NE(log.find("values (:p0,:p1)\n|3\r\n"), std::string::npos) << log;
}

TEST(RowFilter, IntegerAndDateComparisons) {
  StringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(5);
  const char* cells[] = {"100", "101", "abc", "-1"};
  for (int r = 1; r <= 4; ++r) grid.SetCell(1, r, cells[r - 1]);
  auto integer = RowFilter::Make(1, "100", false, '.');
  ASSERT_TRUE(integer.ok());
  std::vector<bool> passed;
  for (int r = 1; r <= 4; ++r) passed.push_back(integer.value().passes(grid, r));
  // The integer filter passes only values strictly above 100: 100 itself, -1 and the non-number
  // abc all fail.
  EXPECT_EQ(passed, (std::vector<bool>{false, true, false, false}));

  const char* dates[] = {"2009-12-31 23:59:59", "2010-01-01 00:00:00", "<NULL>",
                         "2010-01-01 00:00:00.000001"};
  for (int r = 1; r <= 4; ++r) grid.SetCell(1, r, dates[r - 1]);
  auto date = RowFilter::Make(1, "2010-01-01", true, '.');
  ASSERT_TRUE(date.ok());
  passed.clear();
  for (int r = 1; r <= 4; ++r) passed.push_back(date.value().passes(grid, r));
  // The date filter passes values at or after midnight of 2010-01-01, so midnight and one
  // microsecond later pass, while the second before and <NULL> fail.
  EXPECT_EQ(passed, (std::vector<bool>{false, true, false, true}));

  // "<NULL>" counts as 1900-01-01, so a filter before that takes it.
  EXPECT_TRUE(RowFilter::Make(1, "1899-12-31", true, '.').value().passes(grid, 3));
  // A date filter text of 0 turns the filter off rather than failing to build it.
  EXPECT_TRUE(RowFilter::Make(1, "0", true, '.').value().off());
}

TEST(ParseFilterDateTime, AcceptedAndRefusedTexts) {
  // Single-digit month, day and hour are accepted, and missing seconds read as 0.
  EXPECT_EQ(ParseFilterDateTime("2010-1-2 3:04", '.'), (FilterDateTime{2010, 1, 2, 3, 4, 0, 0}));
  // With ',' as the separator, ",5" is half a second, held as 500000000 in the last field.
  EXPECT_EQ(ParseFilterDateTime("2020-02-29 12:30:45,5", ','),
            (FilterDateTime{2020, 2, 29, 12, 30, 45, 500000000}));
  // Refused: empty and year-only texts, 30 February, 29 February in the non-leap 2019, hour 24, an
  // hour without minutes, a T separator, trailing text, non-dates and year 0.
  for (const char* text : {"", "2010", "2010-02-30", "2019-02-29", "2010-01-01 24:00:00",
                           "2010-01-01 10", "2010-01-01T10:00:00", "2010-01-01 10:00:00 x",
                           "abc", "0000-01-01"}) {
    EXPECT_FALSE(ParseFilterDateTime(text, '.')) << text;
  }
  // ParseInt32 takes a leading plus but refuses 2147483648, one past the 32-bit maximum, and any
  // decimal point.
  EXPECT_EQ(ParseInt32("+42"), 42);
  EXPECT_FALSE(ParseInt32("2147483648"));
  EXPECT_FALSE(ParseInt32("1.0"));
}

}  // namespace
}  // namespace kestrel

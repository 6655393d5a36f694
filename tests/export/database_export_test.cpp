// "6 export data" and "import all" into a SQLite database over the builder's
// sample: every type of the type table lands with its value, a 12 000-row
// table arrives through three pages, the row filter, CheckBox5, a failing
// insert, the connection dialog, and the whole run from the third of five
// tables in both destinations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/data_export.h"
#include "shell/whole_run_export.h"
#include "sample_export_fixture.h"
#include "sqlite_reader.h"
#include "stand_in_imp.h"

namespace kestrel {
namespace {

using test_util::QuerySqlite;
using test_util::SqlRows;

// Adds to the sample export fixture a SQLite file in the fixture's temporary folder as the export
// destination, with helpers that query it, count rows and read back the log.
class DatabaseExportTest : public test_util::SampleExportTest {
 protected:
  std::string database() const { return dir_.file("out.db"); }
  // The text the scripted connection dialog answers: the "sqlite:" prefix picks a SQLite file by
  // path, where the connection test below also tries an "odbc:" string.
  std::string server() const { return "sqlite:" + database(); }

  // "6 export data" with No (the database); the dialog connects when asked.
  ExportOutcome exportToDatabase() {
    // Cleared first so each test's check of ui_.messages sees only the messages of this one
    // export.
    ui_.messages.clear();
    ui_.yesNoAnswers = {false};
    ui_.connectAnswers = {server()};
    // Called before every ExportTableData in these tests, the same way each export path here does
    // it.
    Button3Enter(ws_);
    return ExportTableData(ws_, form_, ui_);
  }

  SqlRows query(const std::string& sql) const { return QuerySqlite(database(), sql); }
  std::string count(const std::string& table) const {
    // count(*) always yields exactly one row of one cell, so .at(0).at(0) is the count as text,
    // e.g. "4". The name is double-quoted so it is taken as written.
    return query("SELECT count(*) FROM \"" + table + "\"").at(0).at(0);
  }

  // Every log line written so far.
  std::string logText() const {
    std::string text;
    // The log is a folder of files, joined in directory order, which is unspecified; the tests
    // only search this text and never rely on the order of its lines.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("log"))) {
      std::ifstream in(entry.path());
      std::stringstream buffer;
      buffer << in.rdbuf();
      text += buffer.str();
    }
    return text;
  }
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(DatabaseExportTest, EveryTypeOfTheTypeTableLandsWithItsValue) {
  load();
  select("HR", "ALL_TYPES");
  const ExportOutcome outcome = exportToDatabase();
  EXPECT_TRUE(outcome.completed);
  // The sample's ALL_TYPES holds four rows, IDs 1 to 4, each of which must be inserted.
  EXPECT_EQ(outcome.rowsInserted, 4) << logText();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success ALL_TYPES"});
  EXPECT_TRUE(ws_.dbConnectOk);

  // quote() gives each value as an SQL literal, so NULL, text ('...'), blobs (X'...') and numbers
  // stay distinguishable, which a plain select would blur.
  const SqlRows rows = query(
      "SELECT quote(ID), quote(N_NUMBER), quote(N_FLOAT), quote(C_VARCHAR2), quote(C_NVARCHAR2), "
      "quote(C_CHAR), quote(C_NCHAR), quote(D_DATE), quote(T_TIMESTAMP), quote(T_TIMESTAMP_TZ), "
      "quote(T_TIMESTAMP_LTZ), quote(I_YEAR_MONTH), quote(I_DAY_SECOND), quote(B_FLOAT), "
      "quote(B_DOUBLE), quote(R_RAW), quote(L_CLOB), quote(L_BLOB), quote(L_LONG) "
      "FROM ALL_TYPES ORDER BY ID");
  // Row 1 fills every type, rows 2 and 3 only some of them, and row 4 leaves every column but ID
  // NULL.
  const SqlRows expected = {
      {"1", "12345.678", "3.14159265358979", "'plain text'", "'Grüße'", "'CHAR      '", "'NCHR'",
       "'2014-12-31 23:59:59'", "'2020-02-29 12:30:45.123456'",
       "'2021-07-01 12:00:00.500000+08:00'", "'1999-12-31 23:00:00'", "'+1-06'",
       "'+3 04:05:06.500000'", "1.5", "-2.25", "X'DEADBEEF00FF'", "'LOB text: Grüße 数据'",
       "X'CAFE00BABE'", "'long value bytes'"},  // LONG lands as text
      {"2", "-0.001", "NULL", "'数据库'", "NULL", "NULL", "NULL", "'0001-01-01 00:00:00'", "NULL",
       "'1999-12-31 18:30:00.000000-05:30'", "NULL", "'-0-06'", "'-1 02:03:04.000000'", "0.0",
       "1.0e+300", "NULL", "NULL", "NULL", "NULL"},
      {"3", "0", "1.0e-05", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
       "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
      {"4", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
       "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
  };
  EXPECT_EQ(rows, expected);

  // The session stays connected: a second export does not connect again. It
  // asks what to do with the rows there; Append keeps the table (its CREATE
  // TABLE fails and is passed over) and adds the rows again.
  ui_.choiceAnswers = {0};
  exportToDatabase();
  // Still one dialog after two exports: the second reused the session's connection.
  EXPECT_EQ(ui_.connectDialogs, 1);
  EXPECT_EQ(ui_.questions.back(),
            "Prompt|ALL_TYPES already holds 4 rows|[Append][Replace][Cancel]");
  // Append keeps the first four rows and adds the same four again: 4 + 4 = 8.
  EXPECT_EQ(count("ALL_TYPES"), "8");
}

// Replace on the window's side: the rows exported take the place of those
// there, unless the export fails part way (the database refuses a row as it
// is copied in), when the old rows stay and the status line says so.
TEST_F(DatabaseExportTest, ReplaceTakesThePlaceOfTheOldRowsOnlyWhenComplete) {
  load();
  select("HR", "ALL_TYPES");
  ASSERT_TRUE(exportToDatabase().completed);
  // A second export appended, so the table holds 8 rows before Replace is tried.
  ui_.choiceAnswers = {0};
  ASSERT_TRUE(exportToDatabase().completed);
  ASSERT_EQ(count("ALL_TYPES"), "8");

  // Index 1 answers Replace, so afterwards only the four exported rows remain, IDs 1 to 4, each
  // once.
  ui_.choiceAnswers = {1};
  EXPECT_TRUE(exportToDatabase().completed);
  EXPECT_EQ(count("ALL_TYPES"), "4");
  EXPECT_EQ(query("SELECT ID FROM ALL_TYPES ORDER BY ID"), (SqlRows{{"1"}, {"2"}, {"3"}, {"4"}}));

  // The trigger is made through a separate connection and closed before the export, so the
  // export's insert of ID 3 is refused while IDs 1 and 2 are accepted.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "create trigger refuse before insert on ALL_TYPES when new.ID = 3 "
                         "begin select raise(abort, 'refused'); end",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ui_.choiceAnswers = {1};
  const ExportOutcome failed = exportToDatabase();
  EXPECT_FALSE(failed.completed);
  // The refused row ended the load part way, so Replace left the four old rows in place.
  EXPECT_EQ(count("ALL_TYPES"), "4");
  EXPECT_EQ(form_.Label9,
            "ALL_TYPES keeps its 4 old rows: the load did not complete, so they were not replaced");
  // No table named ALL_TYPES$KESTREL may be left behind in the database after the failed Replace.
  EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE name = 'ALL_TYPES$KESTREL'"),
            (SqlRows{{"0"}}));
}

TEST_F(DatabaseExportTest, TwelveThousandRowsArriveThroughThreePages) {
  load();
  select("HR", "BIG_ROWS");
  const ExportOutcome outcome = exportToDatabase();
  // Pages of 5000 rows give 5000 + 5000 + 2000, so every ID from 1 to 12000 must arrive once.
  EXPECT_EQ(outcome.rowsInserted, 12000);
  EXPECT_EQ(query("SELECT count(DISTINCT ID), min(ID), max(ID) FROM BIG_ROWS"),
            (SqlRows{{"12000", "1", "12000"}}));
  EXPECT_EQ(query("SELECT NAME, CREATED, AMOUNT FROM BIG_ROWS WHERE ID = 12000"),
            (SqlRows{{"ROW_012000", "2020-09-16 08:30:00", "15000"}}));
  // Three pages need two page turns, each logged as "next5000row".
  EXPECT_EQ(Occurrences(logText(), "next5000row"), 2);
  // After the last page the button for the next page is off.
  EXPECT_FALSE(form_.Button4Enabled);
}

TEST_F(DatabaseExportTest, RowFilterOverEveryPage) {
  load();
  struct Case {
    const char* column;
    const char* value;
    bool byDate;
    const char* rows;
  };
  // Edit12 is the column number, Edit13 the value and CheckBox6 compares as a date; the counts
  // show a number filter keeps IDs strictly greater (11990 gives 11991..12000, 10 rows), a date
  // filter keeps equal times too.
  const Case cases[] = {
      {"1", "0 ", false, "12000"},                    // trimmed "0": no filter
      {"1", "11990", false, "10"},                    // ID > 11990; 11990 itself is left out
      {"1", "-5", false, "12000"},                    // every ID is above
      {"3", "2020-12-01", true, "980"},               // every December row
      {"3", "2020-12-28 08:30:00", true, "35"},       // equal times are taken
      {"3", "2020-12-28 08:30:01", true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.value);
    // Each case starts from no database file and a fresh session, so the export connects anew and
    // count sees only this case's rows.
    std::filesystem::remove(database());
    ws_.session = std::make_unique<ServerSession>("Oracle");
    select("HR", "BIG_ROWS");
    form_.Edit12 = c.column;
    form_.Edit13 = c.value;
    form_.CheckBox6 = c.byDate;
    exportToDatabase();
    EXPECT_EQ(count("BIG_ROWS"), c.rows);
  }
}

TEST_F(DatabaseExportTest, UnreadableFilterValuesEndTheCommand) {
  load();
  select("SCOTT", "EMP");
  // "abc" cannot be read as the integer the filter needs, so the export stops with that message
  // alone.
  form_.Edit13 = "abc";
  const ExportOutcome outcome = exportToDatabase();
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"'abc' is not a valid integer value"});
  // Month 13 fails the date reading once CheckBox6 asks for a date comparison.
  form_.Edit13 = "2010-13-01";
  form_.CheckBox6 = true;
  exportToDatabase();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"'2010-13-01' is not a valid date and time"});
  // Neither stopped export inserted any row into EMP.
  EXPECT_EQ(count("EMP"), "0");
}

TEST_F(DatabaseExportTest, EmptyTableIsCreatedUnlessOnlyTablesWithRowsAreAsked) {
  load();
  select("SCOTT", "BONUS");
  // CheckBox5 set: BONUS has no rows, so no table is made, yet the success message still appears.
  form_.CheckBox5 = true;
  exportToDatabase();
  EXPECT_TRUE(query("SELECT name FROM sqlite_master WHERE name = 'BONUS'").empty());
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success BONUS"});

  // With CheckBox5 off the empty table is made, holding zero rows.
  form_.CheckBox5 = false;
  exportToDatabase();
  EXPECT_EQ(count("BONUS"), "0");
}

TEST_F(DatabaseExportTest, FailedInsertIsLoggedAndTheWalkGoesOn) {
  load();
  select("SCOTT", "EMP");
  // A table made beforehand that refuses one of the fourteen rows.
  {
    ServerSession session("Oracle");
    session.setServer(server());
    ASSERT_TRUE(session.connect().ok());
    // Made before the export, with a CHECK that refuses EMPNO 7788, so one of EMP's fourteen rows
    // is refused and 13 go in.
    session.addSqlLine(
        "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER CHECK (\"EMPNO\" <> 7788), \"ENAME\" TEXT, "
        "\"JOB\" TEXT, \"MGR\" NUMBER, \"HIREDATE\" TEXT, \"SAL\" NUMBER, \"COMM\" NUMBER, "
        "\"DEPTNO\" NUMBER)");
    ASSERT_TRUE(session.execute().ok());
  }
  const ExportOutcome outcome = exportToDatabase();
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.rowsInserted, 13);
  EXPECT_EQ(outcome.rowsFailed, 1);
  EXPECT_EQ(count("EMP"), "13");
  const std::string log = logText();
  // The logged statement shows the bound placeholders :p0 to :p7, one per column, in the table's
  // column order.
  EXPECT_NE(log.find("insert row error  insert into \"EMP\"(\"EMPNO\",\"ENAME\",\"JOB\",\"MGR\","
                     "\"HIREDATE\",\"SAL\",\"COMM\",\"DEPTNO\") values (:p0,:p1,:p2,:p3,"
                     ":p4,:p5,:p6,:p7)\n|8"),
            std::string::npos)
      << log;
  // The export's own CREATE TABLE fails against the table made beforehand, and that failure is
  // expected in the log.
  EXPECT_EQ(log.find("create table") == std::string::npos, false) << "the CREATE TABLE failure";
}

// Each page goes in as one batch: a page holding a refused row is retried row
// by row, so only the refused rows are lost, each logged once, on every page
// including the last, partial one.
TEST_F(DatabaseExportTest, RefusedRowsInAPageCostOnlyThemselves) {
  load();
  select("HR", "BIG_ROWS");
  {
    ServerSession session("Oracle");
    session.setServer(server());
    ASSERT_TRUE(session.connect().ok());
    // IDs 1, 7000 and 12000 fall on the first, second and last pages (1–5000, 5001–10000,
    // 10001–12000), so every page, the partial last one too, holds one refused row.
    session.addSqlLine(
        "CREATE TABLE \"BIG_ROWS\" (\"ID\" NUMBER CHECK (\"ID\" <> 1 AND \"ID\" <> 7000 AND "
        "\"ID\" <> 12000), "
        "\"NAME\" TEXT, \"CREATED\" TEXT, \"AMOUNT\" NUMBER)");
    ASSERT_TRUE(session.execute().ok());
  }
  const ExportOutcome outcome = exportToDatabase();
  EXPECT_TRUE(outcome.completed);
  // 12000 − 3 refused = 11997, with no ID repeated by the row-by-row retry.
  EXPECT_EQ(outcome.rowsInserted, 11997);
  EXPECT_EQ(outcome.rowsFailed, 3);
  EXPECT_EQ(query("SELECT count(*), count(DISTINCT ID), sum(ID IN (1, 7000, 12000)) FROM BIG_ROWS"),
            (SqlRows{{"11997", "11997", "0"}}));
  const std::string log = logText();
  EXPECT_EQ(Occurrences(log, "insert row error  insert into \"BIG_ROWS\""), 3) << log;
  EXPECT_EQ(Occurrences(log, "CHECK constraint failed"), 3) << log;
  // The refused row of the first page is logged by its grid row number, 1.
  EXPECT_NE(log.find("|1\r\n"), std::string::npos) << "the first grid row of the first page";
  EXPECT_EQ(Occurrences(log, "next5000row"), 2);
}

TEST_F(DatabaseExportTest, LogDetailWritesGaugeAndRowPerInsert) {
  load();
  select("SCOTT", "DEPT");
  // With logdetail on, each insert writes its own log line.
  form_.logdetail = true;
  exportToDatabase();
  const std::string log = logText();
  // DEPT has four rows, so "100:1" to "100:4" appear and no "100:5".
  for (const char* line : {"100:1", "100:2", "100:3", "100:4"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(log.find("100:5"), std::string::npos);
}

TEST_F(DatabaseExportTest, ConnectionFailureKeepsTheDialogForAnotherTry) {
  load();
  select("SCOTT", "DEPT");
  ui_.yesNoAnswers = {false};
  // Three answers in one dialog: a folder that does not exist and an ODBC driver that does not
  // exist both fail, then the SQLite file connects.
  ui_.connectAnswers = {"sqlite:" + dir_.file("no-such-folder/x.db"),
                        "odbc:Driver=kestrel-no-such-driver;PWD=in-string-pw", server()};
  ui_.connectPassword = "s3cret-pw";
  Button3Enter(ws_);
  ExportTableData(ws_, form_, ui_);
  EXPECT_EQ(ui_.connectDialogs, 1);
  EXPECT_EQ(ui_.messages,
            (std::vector<std::string>{"connection failure", "connection failure",
                                      "Prompt|import to table success DEPT"}));
  EXPECT_EQ(count("DEPT"), "4");
  const std::string log = logText();
  // The failed attempt's reason reaches the log, naming the driver.
  EXPECT_NE(log.find("kestrel-no-such-driver"), std::string::npos) << "the reason is logged";
  // Neither the dialog's password nor the PWD written in the connection string may appear in the
  // log.
  for (const char* secret : {"s3cret-pw", "in-string-pw"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " was logged";
  }

  // Cancelling the dialog ends the command without a message.
  ws_.session = std::make_unique<ServerSession>("Oracle");
  ui_.messages.clear();
  ui_.yesNoAnswers = {false};
  ExportTableData(ws_, form_, ui_);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(ws_.dbConnectOk);
}

// HR's five tables in tree order: ALL_TYPES, BIG_ROWS, CL_DEPT, CL_EMP, COUNTRIES_IOT.
TEST_F(DatabaseExportTest, WholeRunFromTheThirdOfFiveTables) {
  load();
  select("HR", "CL_DEPT");
  // The first Yes begins the run from CL_DEPT; the No sends the rows to the database rather than
  // to dump files.
  ui_.yesNoAnswers = {true, false};  // begin from CL_DEPT: yes; the database
  ui_.connectAnswers = {server()};
  Button11Click(ws_, form_, ui_);
  EXPECT_EQ(ui_.questions.at(0), "Prompt|be sure begin from table    CL_DEPT to  import ? ");
  // The closing message of a whole run ends without a table name.
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success "});
  // Only CL_DEPT and the tables after it in tree order are made; ALL_TYPES and BIG_ROWS, which
  // come before it, are not.
  EXPECT_EQ(query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (SqlRows{{"CL_DEPT"}, {"CL_EMP"}, {"COUNTRIES_IOT"}}));
  for (const char* table : {"CL_DEPT", "CL_EMP", "COUNTRIES_IOT"}) {
    EXPECT_NE(count(table), "0") << table;
  }
  // Both run flags are cleared once the run ends.
  EXPECT_FALSE(ws_.batchExport);
  EXPECT_FALSE(ws_.dumpMode);
}

TEST_F(DatabaseExportTest, WholeRunIntoACancelledDialogAsksForEveryTable) {
  load();
  select("HR", "CL_DEPT");
  ui_.yesNoAnswers = {true, false};
  Button11Click(ws_, form_, ui_);
  // With no connection answer given, the dialog is shown again for each of the three tables, and
  // no database file is ever made.
  EXPECT_EQ(ui_.connectDialogs, 3);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(database()));
}

TEST_F(DatabaseExportTest, WholeRunIntoDumpFilesWritesOneFilePerTable) {
  load();
  select("HR", "CL_DEPT");
  // The second Yes picks dump files, so a folder is asked for and no connection dialog is shown.
  ui_.yesNoAnswers = {true, true};
  ui_.folderAnswers = {out()};
  Button11Click(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success "});
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(out())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"CL_DEPT.dmp", "CL_EMP.dmp", "COUNTRIES_IOT.dmp"}));
  EXPECT_EQ(ui_.connectDialogs, 0);
}

TEST_F(DatabaseExportTest, ImpToDbRunsTheImportToolOncePerDumpInTableOrder) {
  // Made before the run so the run finds it as the import tool and records each call.
  test_util::StandInImp imp;
  load();
  select("HR", "CL_DEPT");
  form_.CheckBox9 = true;
  // The spaces around the connect string are expected trimmed, as the expected call below uses
  // "scott/tiger@orcl".
  form_.Edit14 = "  scott/tiger@orcl ";
  ui_.yesNoAnswers = {true, true};
  ui_.folderAnswers = {out()};
  Button11Click(ws_, form_, ui_);
  const std::vector<std::string> parameterFiles = imp.parameterFiles();
  ASSERT_EQ(parameterFiles.size(), 3u) << imp.record();
  std::string expected;
  const char* tables[] = {"CL_DEPT", "CL_EMP", "COUNTRIES_IOT"};
  for (int k = 0; k < 3; ++k) {
    expected += test_util::StandInImp::Run(parameterFiles[k], "scott/tiger@orcl",
                                           out() + "/" + tables[k] + ".dmp");
  }
  EXPECT_EQ(imp.record(), expected);
  // Each parameter file handed to the import tool is removed once its run ends.
  EXPECT_TRUE(std::filesystem::is_empty(imp.tmpFolder())) << "parameter files left behind";
  EXPECT_EQ(logText().find("scott/tiger"), std::string::npos) << "the connect string was logged";
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success "});
}

// "CL/A" and "CL_A" both make the safe name CL_A.dmp: the later table of the
// run gets CL_A_2.dmp, the closing message says so, and imp gets each file.
TEST_F(DatabaseExportTest, WholeRunGivesCollidingFileNamesDistinctFiles) {
  test_util::StandInImp imp;
  load();
  // Renamed in the loaded dictionary so that "/" in CL/A and the name CL_A both map to the file
  // name CL_A.dmp.
  for (Trdsysobjects& object : ws_.dictionary.sysObjects) {
    if (object.name == "CL_DEPT") object.name = "CL/A";
    if (object.name == "CL_EMP") object.name = "CL_A";
  }
  // The tree's order decides which of the two comes first.
  const NodeId tables = child(child(form_.TreeView1.Root(), "HR"), "TABLE");
  // Asking for a child of the category fills it, so its children can be read in tree order.
  child(tables, "COUNTRIES_IOT");  // fills the category as a click does
  std::vector<std::string> order;
  for (NodeId c : form_.TreeView1.Node(tables).children) {
    const std::string& text = form_.TreeView1.Node(c).text;
    if (text == "CL/A" || text == "CL_A") order.push_back(text);
  }
  ASSERT_EQ(order.size(), 2u);
  select("HR", order[0]);
  form_.CheckBox9 = true;
  form_.Edit14 = "scott/tiger@orcl";
  ui_.yesNoAnswers = {true, true};
  ui_.folderAnswers = {out()};
  Button11Click(ws_, form_, ui_);

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(out())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"CL_A.dmp", "CL_A_2.dmp", "COUNTRIES_IOT.dmp"}));
  ASSERT_EQ(ui_.messages.size(), 1u);
  // The closing message names the later table of the two, order[1], and the file it was moved to.
  EXPECT_EQ(ui_.messages[0], "Prompt|import to table success \n" + order[1] +
                                 ": written to CL_A_2.dmp, as an earlier table of this run was "
                                 "written to CL_A.dmp");
  const std::vector<std::string> parameterFiles = imp.parameterFiles();
  ASSERT_EQ(parameterFiles.size(), 3u) << imp.record();
  const char* written[] = {"CL_A.dmp", "CL_A_2.dmp", "COUNTRIES_IOT.dmp"};
  std::string expected;
  for (int k = 0; k < 3; ++k) {
    expected += test_util::StandInImp::Run(parameterFiles[k], "scott/tiger@orcl",
                                           out() + "/" + written[k]);
  }
  EXPECT_EQ(imp.record(), expected);
  // Each file holds its own table.
  for (int k = 0; k < 2; ++k) {
    // The table name inside each file shows that CL_A.dmp holds the first table in tree order and
    // CL_A_2.dmp the second.
    const std::string dump = test_util::ReadBytes(out() + "/" + written[k]);
    EXPECT_NE(dump.find("TABLE \"" + order[k] + "\"\n"), std::string::npos) << written[k];
  }
}

TEST_F(DatabaseExportTest, ImpThatCannotStartIsReportedNotCalledASuccess) {
  test_util::StandInImp imp;  // restores PATH afterwards
  ::setenv("PATH", dir_.file("no-such-bin").c_str(), 1);
  load();
  select("HR", "COUNTRIES_IOT");
  form_.CheckBox9 = true;
  form_.Edit14 = "scott/tiger@orcl";
  ui_.yesNoAnswers = {true, true};
  ui_.folderAnswers = {out()};
  Button11Click(ws_, form_, ui_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find("COUNTRIES_IOT: the import tool was not run"), std::string::npos)
      << ui_.messages[0];
  // The failure message must not show the connect string.
  EXPECT_EQ(ui_.messages[0].find("scott/tiger"), std::string::npos);
  // The dump is still written even though the import tool never ran.
  EXPECT_TRUE(std::filesystem::exists(out() + "/COUNTRIES_IOT.dmp"));
}

}  // namespace
}  // namespace kestrel

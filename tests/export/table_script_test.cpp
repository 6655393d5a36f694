// The table script: each type code's text in both forms, whole statements for
// the EMP example, byte-wise upper-casing, hostile names, types without a text,
// the same name rule in every statement, and the command's file output, cancel
// and write error.
#include "shell/table_script_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafile/datafile_fixture.h"
#include "shell/database_import.h"
#include "export/dump_table_section.h"
#include "export/oracle_identifier.h"
#include "shell/scripted_interaction.h"

namespace kestrel {
namespace {

using datafile_test::TempDir;
using test_util::ScriptedInteraction;

// kNone marks a precision or scale as absent, and Column uses it as the default for both, so each
// case spells out only the fields its type's text reads.
constexpr std::int32_t kNone = kMissingNumber;

// Builds a column record with the fields the script code reads. charsetForm defaults to 1, and the
// national-character cases pass 2: "varchar2" with length 20 keeps 20, while "nvarchar2" with 20
// expects NVARCHAR2(10).
Trdsyscolumns Column(std::string name, std::int32_t type, std::int32_t length = 0,
                     std::int32_t precision = kNone, std::int32_t scale = kNone,
                     std::int32_t charsetForm = 1) {
  Trdsyscolumns c;
  c.name = std::move(name);
  c.typeNo = type;
  c.length = length;
  c.precisionNo = precision;
  c.scale = scale;
  c.charsetForm = charsetForm;
  return c;
}

// Every listed type code is checked in both forms from the same column. The file form ends in "
// null" and writes "number (7,2)" with a blank before the parenthesis. The script form has no "
// null" and writes "number(7,2)".
TEST(TableScript, TypeTextOfEveryListedType) {
  struct Case {
    const char* name;
    Trdsyscolumns column;
    const char* file;
    const char* script;
  };
  // For national types the length is halved with ties going to the even number: 20 gives 10, 5
  // (2.5) gives 2 and 7 (3.5) gives 4. A number with precision and scale writes both. A number
  // with only a scale (0 or -3) is an integer, and one with only a precision is a float.
  const Case cases[] = {
      {"nvarchar2", Column("C", 1, 20, kNone, kNone, 2), " NVARCHAR2(10) null", " NVARCHAR2(10)"},
      {"nvarchar2 half to even 5", Column("C", 1, 5, kNone, kNone, 2), " NVARCHAR2(2) null",
       " NVARCHAR2(2)"},
      {"nvarchar2 half to even 7", Column("C", 1, 7, kNone, kNone, 2), " NVARCHAR2(4) null",
       " NVARCHAR2(4)"},
      {"varchar2", Column("C", 1, 20), " VARCHAR2(20) null", " VARCHAR2(20) "},
      {"number", Column("C", 2), " number null", " number"},
      {"float", Column("C", 2, 22, 10), " float null", " float"},
      {"integer", Column("C", 2, 22, kNone, 0), " integer null", " integer"},
      {"integer any scale", Column("C", 2, 22, kNone, -3), " integer null", " integer"},
      {"number(p,s)", Column("C", 2, 22, 7, 2), " number (7,2) null", " number(7,2)"},
      {"number negative scale", Column("C", 2, 22, 5, -2), " number (5,-2) null",
       " number(5,-2)"},
      {"long", Column("C", 8), " long null", " long"},
      {"nchar varying", Column("C", 9, 8, kNone, kNone, 2), " NCHAR VARYING(4) null",
       " NCHAR VARYING(4)"},
      {"varchar", Column("C", 9, 8), " VARCHAR(8) null", " VARCHAR(8)"},
      {"date", Column("C", 12, 7), " date null", " date"},
      {"raw", Column("C", 23, 16), " raw(16) null", " raw(16)"},
      {"long raw", Column("C", 24), " long raw null", " long raw"},
      {"rowid", Column("C", 69), " rowid null", " rowid"},
      {"nchar", Column("C", 96, 6, kNone, kNone, 2), " NCHAR(3) null", " NCHAR(3)"},
      {"char", Column("C", 96, 6), " CHAR(6) null", " CHAR(6)"},
      {"binary_float", Column("C", 100), " BINARY_FLOAT null", " BINARY_FLOAT"},
      {"binary_double", Column("C", 101), " BINARY_DOUBLE null", " BINARY_DOUBLE"},
      {"nclob", Column("C", 112, 4000, kNone, kNone, 2), " NCLOB null", " NCLOB"},
      {"clob", Column("C", 112, 4000), " CLOB null", " CLOB"},
      {"blob", Column("C", 113), " BLOB null", " BLOB"},
      {"bfile", Column("C", 114), " BFILE null", " BFILE"},
      {"cfile", Column("C", 115), " CFILE null", " CFILE"},
      {"time", Column("C", 178, 0, 9, 3), " TIME(3) null", " TIME(3)"},
      {"time tz", Column("C", 179, 0, 9, 3), " TIME(3) WITH TIME ZONE null",
       " TIME(3) WITH TIME ZONE"},
      {"timestamp", Column("C", 180, 11, kNone, 6), " TIMESTAMP(6) null", " TIMESTAMP(6)"},
      {"timestamp tz", Column("C", 181, 13, kNone, 6), " TIMESTAMP(6) WITH TIME ZONE null",
       " TIMESTAMP(6) WITH TIME ZONE"},
      {"interval ym", Column("C", 182, 5, 2, 0), " INTERVAL YEAR(2) TO MONTH null",
       " INTERVAL YEAR(2) TO MONTH"},
      {"interval ds", Column("C", 183, 11, 2, 6), " INTERVAL DAY(2) TO SECOND(6) null",
       " INTERVAL DAY(2) TO SECOND(6)"},
      {"urowid", Column("C", 208, 4000), " UROWID null", " UROWID"},
      {"timestamp ltz", Column("C", 231, 11, kNone, 9), " TIMESTAMP(9) WITH LOCAL TIME ZONE null",
       " TIMESTAMP(9) WITH LOCAL TIME ZONE"},
      // COL$ without a scale or precision: the type's defaults, never (-10).
      {"timestamp without scale", Column("C", 180, 11, kNone, kNone), " TIMESTAMP(6) null",
       " TIMESTAMP(6)"},
      {"interval ds without either", Column("C", 183, 11, kNone, kNone),
       " INTERVAL DAY(2) TO SECOND(6) null", " INTERVAL DAY(2) TO SECOND(6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColumnTypeText(c.column, ScriptForm::kFile), c.file);
    EXPECT_EQ(ColumnTypeText(c.column, ScriptForm::kScript), c.script);
  }
  // These codes have no text of their own, so ColumnTypeText gives nullopt. TableScript then
  // writes VARCHAR2(4000) in the column's place and notes it, as UnlistedTypeKeepsItsPlace checks.
  for (std::int32_t unlisted : {0, 58, 105, 106, 111, 121, 122, 123}) {
    EXPECT_EQ(ColumnTypeText(Column("C", unlisted), ScriptForm::kFile), std::nullopt) << unlisted;
  }
}

// Precision 4 with scale 0 gives "number (4,0)", not integer: integer is only chosen when the
// precision is absent.
std::vector<Trdsyscolumns> EmpColumns() {
  return {Column("EMPNO", 2, 22, 4, 0),  Column("ENAME", 1, 10),       Column("JOB", 1, 9),
          Column("MGR", 2, 22, 4, 0),    Column("HIREDATE", 12, 7),    Column("SAL", 2, 22, 7, 2),
          Column("COMM", 2, 22, 7, 2),   Column("DEPTNO", 2, 22, 2, 0)};
}

TEST(TableScript, WholeStatementsInBothForms) {
  // The two-column example, lower-case names and a name padded with blanks and a tab.
  const std::vector<Trdsyscolumns> two = {Column("empno", 2, 22, 4, 0), Column("ename", 1, 10)};
  // The script form trims the blanks and tab around the table name and upper-cases it and each
  // column name. VARCHAR2's script text carries a trailing blank, so the statement ends
  // "VARCHAR2(10) )".
  EXPECT_EQ(TableScript(" \temp  ", two, ScriptForm::kScript),
            "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4,0), \"ENAME\" VARCHAR2(10) )");
  // The file form keeps the names' case ("emp"), opens with "( \r\n", separates columns with
  // ",\r\n" and closes with "\r\n)\r\n".
  EXPECT_EQ(TableScript(" \temp  ", two, ScriptForm::kFile),
            "create table emp( \r\nempno number (4,0) null,\r\nename VARCHAR2(10) null\r\n)\r\n");

  // The script form separates columns with ", " and comes out upper-cased, so ColumnTypeText's "
  // number(4,0)" and " date" appear as NUMBER(4,0) and DATE.
  EXPECT_EQ(TableScript("EMP", EmpColumns(), ScriptForm::kScript),
            "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4,0), \"ENAME\" VARCHAR2(10) , "
            "\"JOB\" VARCHAR2(9) , \"MGR\" NUMBER(4,0), \"HIREDATE\" DATE, "
            "\"SAL\" NUMBER(7,2), \"COMM\" NUMBER(7,2), \"DEPTNO\" NUMBER(2,0))");
  EXPECT_EQ(TableScript("EMP", EmpColumns(), ScriptForm::kFile),
            "create table EMP( \r\n"
            "EMPNO number (4,0) null,\r\n"
            "ENAME VARCHAR2(10) null,\r\n"
            "JOB VARCHAR2(9) null,\r\n"
            "MGR number (4,0) null,\r\n"
            "HIREDATE date null,\r\n"
            "SAL number (7,2) null,\r\n"
            "COMM number (7,2) null,\r\n"
            "DEPTNO number (2,0) null\r\n"
            ")\r\n");

  // One column: no separator; no columns: just the opening and closing parts.
  EXPECT_EQ(TableScript("T", {Column("A", 12)}, ScriptForm::kFile),
            "create table T( \r\nA date null\r\n)\r\n");
  // With no columns only the opening and closing parts remain, joined by the file form's line
  // break.
  EXPECT_EQ(TableScript("T", {}, ScriptForm::kFile), "create table T( \r\n)\r\n");
  EXPECT_EQ(TableScript("T", {}, ScriptForm::kScript), "CREATE TABLE \"T\" ()");
}

// UpperAscii maps only the bytes a..z. Every byte of a multi-byte UTF-8 character is above 0x7F,
// so it passes unchanged, as do '{', '`' and '@', which sit just outside the letter range.
TEST(TableScript, UpperCasesOnlyAsciiLetters) {
  // "ä" is C3 A4 in UTF-8 and "é" C3 A9: no byte is in a..z, so both stay.
  EXPECT_EQ(UpperAscii("abc_xyz\xc3\xa4\xc3\xa9z{`@"), "ABC_XYZ\xc3\xa4\xc3\xa9Z{`@");
  // TableScript upper-cases with the same byte rule, so the non-ASCII letters inside the quoted
  // names keep their bytes.
  EXPECT_EQ(TableScript("t\xc3\xa4", {Column("n\xc3\xa9", 12)}, ScriptForm::kScript),
            "CREATE TABLE \"T\xc3\xa4\" (\"N\xc3\xa9\" DATE)");
}

// Each double quote, CR, LF or NUL in a name becomes "_", so a name stays one quoted identifier
// however it is built.
TEST(TableScript, HostileNamesCannotChangeTheStatement) {
  ScriptNotes notes;
  // Built with an explicit length so the string keeps all three bytes, including the NUL in the
  // middle.
  const std::string nul("a\0b", 3);
  const std::string script = TableScript(
      "x\" (y int) --", {Column(nul, 12), Column("c\"\r\nd", 1, 5), Column("ok", 12)},
      ScriptForm::kScript, &notes);
  EXPECT_EQ(script,
            "CREATE TABLE \"X_ (Y INT) --\" (\"A_B\" DATE, \"C___D\" VARCHAR2(5) , \"OK\" DATE)");
  // Three names were changed: the table name, "a\0b" and "c\"\r\nd". The name "ok" is not
  // recorded.
  EXPECT_EQ(notes.replacedNames.size(), 3u);
  // QuoteIdentifier itself keeps the case, so the upper-casing seen above comes from TableScript's
  // script form.
  EXPECT_EQ(QuoteIdentifier("plain"), "\"plain\"");
}

// Every statement that names a table or column (the script file, the dump's
// CREATE TABLE and INSERT, the database insert) writes a name the same way, and
// no name can end its quotes or add a statement.
TEST(TableScript, HostileNamesAreOneIdentifierInEveryStatement) {
  // One raw name and the two ways it must come out wherever a table or column is named.
  struct Case {
    const char* name;
    std::string raw;
    const char* quoted;  // as CREATE TABLE, INSERT and the database insert write it
    const char* file;    // as the script file writes it
  };
  // The file form writes a name bare only when it is a plain identifier: no blank, not starting
  // with a digit or underscore, not a reserved word and all ASCII. Otherwise it quotes the name
  // with its case kept. A line break or quote first becomes "_", so "A\nB" ends as the bare A_B.
  // An empty or all-blank name becomes a quoted "_".
  const Case cases[] = {
      {"plain lower case stays bare", "emp", "\"EMP\"", "emp"},
      {"plain with $ and #", "A$B#1", "\"A$B#1\"", "A$B#1"},
      {"blanks around are dropped everywhere", " PAD ", "\"PAD\"", "PAD"},
      {"tab and blank around", "\t PAD\t", "\"PAD\"", "PAD"},
      {"blank inside", "MY COL", "\"MY COL\"", "\"MY COL\""},
      {"a second statement", "A INT); CREATE TABLE PWNED(X INT); CREATE TABLE Z(Y",
       "\"A INT); CREATE TABLE PWNED(X INT); CREATE TABLE Z(Y\"",
       "\"A INT); CREATE TABLE PWNED(X INT); CREATE TABLE Z(Y\""},
      {"double quote cannot end the name", "a\" int, \"b", "\"A_ INT, _B\"", "\"a_ int, _b\""},
      {"line break inside", "A\nB", "\"A_B\"", "A_B"},
      {"recycle bin name", "BIN$k3+/Zw==$0", "\"BIN$K3+/ZW==$0\"", "\"BIN$k3+/Zw==$0\""},
      {"reserved word", "DATE", "\"DATE\"", "\"DATE\""},
      {"reserved word in lower case", "select", "\"SELECT\"", "\"select\""},
      {"starts with a digit", "9LIVES", "\"9LIVES\"", "\"9LIVES\""},
      {"starts with an underscore", "_X", "\"_X\"", "\"_X\""},
      {"not ASCII", "n\xc3\xa9", "\"N\xc3\xa9\"", "\"n\xc3\xa9\""},
      {"empty", "", "\"_\"", "\"_\""},
      {"only blanks", "  \t", "\"_\"", "\"_\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Type code 12 (date in the type table) keeps the column's own text short, so only the name
    // varies.
    const std::vector<Trdsyscolumns> columns = {Column(c.raw, 12)};
    const std::string quoted = c.quoted;
    EXPECT_EQ(TableScript("T", columns, ScriptForm::kScript),
              "CREATE TABLE \"T\" (" + quoted + " DATE)");
    EXPECT_EQ(DumpInsertStatement("T", columns),
              "INSERT INTO \"T\" (" + quoted + ") VALUES (:1)");
    // Only the quoted column list is checked in the database insert, followed by " values (".
    EXPECT_NE(InsertStatement("T", columns).find("(" + quoted + ") values ("), std::string::npos)
        << InsertStatement("T", columns);
    EXPECT_EQ(TableScript("T", columns, ScriptForm::kFile),
              "create table T( \r\n" + std::string(c.file) + " date null\r\n)\r\n");

    // The same name as the table's.
    EXPECT_EQ(TableScript(c.raw, {Column("A", 12)}, ScriptForm::kScript),
              "CREATE TABLE " + quoted + " (\"A\" DATE)");
    EXPECT_EQ(DumpInsertStatement(c.raw, {Column("A", 12)}),
              "INSERT INTO " + quoted + " (\"A\") VALUES (:1)");
    // rfind with position 0 matches only at the start, so the database insert must begin with "
    // insert into ", including its leading blank, then the quoted table name.
    EXPECT_EQ(InsertStatement(c.raw, {Column("A", 12)}).rfind(" insert into " + quoted + "(", 0),
              0u);
    EXPECT_EQ(TableScript(c.raw, {Column("A", 12)}, ScriptForm::kFile),
              "create table " + std::string(c.file) + "( \r\nA date null\r\n)\r\n");
  }
}

// The unlisted type 121 is written as VARCHAR2(4000) in both forms at its own position between A
// and B. The notes record it once as "name (type code)".
TEST(TableScript, UnlistedTypeKeepsItsPlace) {
  ScriptNotes notes;
  const std::vector<Trdsyscolumns> columns = {Column("A", 12), Column("OBJ", 121),
                                              Column("B", 12)};
  EXPECT_EQ(TableScript("T", columns, ScriptForm::kScript, &notes),
            "CREATE TABLE \"T\" (\"A\" DATE, \"OBJ\" VARCHAR2(4000) , \"B\" DATE)");
  EXPECT_EQ(TableScript("T", columns, ScriptForm::kFile),
            "create table T( \r\nA date null,\r\nOBJ VARCHAR2(4000) null,\r\nB date null\r\n)\r\n");
  ASSERT_EQ(notes.unknownTypes.size(), 1u);
  EXPECT_EQ(notes.unknownTypes[0], "OBJ (type 121)");
}

// Read in binary mode so the CR LF pairs are compared byte for byte.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Button5Click takes the table name from Label8 and the columns from ws_.table.columns. Both are
// set here to the two-column EMP example.
class Button5Test : public ::testing::Test {
 protected:
  Button5Test() : ws_(EventLog(dir_.file("log")), Settings{}) {
    form_.Label8 = "emp";
    ws_.table.columns = {Column("empno", 2, 22, 4, 0), Column("ename", 1, 10)};
  }
  TempDir dir_;
  Workspace ws_;
  MainFormModel form_;
  ScriptedInteraction ui_;
};

// With kScriptRequest in tableScript, Button5Click fills tableScript with the script form and
// opens no dialog.
TEST_F(Button5Test, ScriptRequestFillsTableScriptWithoutDialog) {
  ws_.tableScript = std::string(kScriptRequest);
  Button5Click(ws_, form_, ui_);
  EXPECT_EQ(ws_.tableScript,
            "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4,0), \"ENAME\" VARCHAR2(10) )");
  EXPECT_TRUE(ui_.dialogTitles.empty());
}

TEST_F(Button5Test, FileFormGoesToTheChosenFileAndLeavesTableScript) {
  const std::string path = dir_.file("emp");  // used as typed: no extension added
  // The longer earlier content checks that the file is replaced, with nothing of the old text left
  // at its end.
  std::ofstream(path) << "older and longer content that must go away\n";
  // The file form must leave this earlier script in place.
  ws_.tableScript = "CREATE TABLE \"PREVIOUS\" ()";
  ui_.saveAnswers = {path};
  Button5Click(ws_, form_, ui_);
  EXPECT_EQ(ReadFile(path),
            "create table emp( \r\nempno number (4,0) null,\r\nename VARCHAR2(10) null\r\n)\r\n");
  EXPECT_EQ(ws_.tableScript, "CREATE TABLE \"PREVIOUS\" ()");
  EXPECT_TRUE(ui_.messages.empty());

  // Cancel: nothing written, nothing said.
  ui_.saveAnswers = {std::nullopt};
  // A nullopt save answer is a cancel, so nothing is written and no message is shown.
  Button5Click(ws_, form_, ui_);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(Button5Test, WriteErrorNamesTheFile) {
  // The folder does not exist, so the file cannot be created. The one message must name the path,
  // and no file may appear.
  const std::string path = dir_.file("missing-folder") + "/emp.txt";
  ui_.saveAnswers = {path};
  Button5Click(ws_, form_, ui_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].find(path), std::string::npos) << ui_.messages[0];
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kestrel

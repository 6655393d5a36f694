// Databases whose dictionary is stored in ZHS16GBK or AL32UTF8, with a user,
// a table and columns named in Chinese: the names read in the database
// character set (not the built-in COL$ definition's) in the tree, the grid
// and the script; the dump carries them in the bytes of the set its header
// names; SQLite and PostgreSQL get them whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/postgres_fixture.h"
#include "dump_reader.h"
#include "shell/charset_table.h"
#include "shell/data_export.h"
#include "export/table_script.h"
#include "oragen/database_builder.h"
#include "oragen/values.h"
#include "sample_export_fixture.h"
#include "shell/connect_dialog.h"
#include "sqlite_reader.h"

namespace kestrel {
namespace {

// Names and values are kept as UTF-8 here. Stored turns them into the bytes each database set
// gives, for the checks against the dump.
constexpr const char* kUser = "销售";
constexpr const char* kTable = "客户";
constexpr const char* kIdColumn = "编号";
constexpr const char* kNameColumn = "姓名";
// The second value holds a middle dot as well as Chinese characters, and every target must give it
// back whole.
const std::vector<std::vector<std::string>> kRows = {{"1", "张三"}, {"2", "李四·王五"}};

// One database character set per test instance. The name goes into PROPS$ and into the test's
// name; the id goes into the built database and the name column.
struct NationalSet {
  const char* name;  // as PROPS$ NLS_CHARACTERSET says it
  std::int32_t id;
};

// Copies the bytes one to one with no conversion, so comparing these strings compares bytes.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The names and values as the database stores them.
std::string Stored(const std::string& utf8, std::int32_t charsetId) {
  return Bytes(oragen::EncodeCharacters(utf8, charsetId));
}

// Builds one user, one tablespace with its data file, and one two-column table filled with kRows,
// then returns what writeTo gives back, which SetUp passes to load. The id column keeps
// ColumnDef's default type and gets its values through EncodeNumber. The name column is a VARCHAR2
// of 40 bytes and 20 characters in the test's set.
std::vector<std::string> WriteDatabase(const std::string& dir, const NationalSet& set) {
  oragen::DatabaseDef db;
  db.charsetId = set.id;
  db.users = {{kUser, 90}};
  db.tablespaces = {{"USERS", 4, false}};
  db.datafiles = {{"users01.dbf", 4, "USERS"}};
  db.props = {{"NLS_CHARACTERSET", set.name}, {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"}};
  oragen::TableDef table{kUser, kTable, "USERS"};
  oragen::ColumnDef id;
  id.name = kIdColumn;
  oragen::ColumnDef name;
  name.name = kNameColumn;
  name.typeNo = oragen::typecode::kVarchar2;
  name.length = 40;
  name.charLength = 20;
  // charsetId equal to the database's id, with charsetForm 1, ties the column's stored bytes to
  // the same set the names are stored in.
  name.charsetId = set.id;
  name.charsetForm = 1;
  table.columns = {id, name};
  for (const auto& row : kRows) {
    table.rows.push_back({oragen::EncodeNumber(row[0]), oragen::EncodeCharacters(row[1], set.id)});
  }
  db.tables.push_back(table);
  std::filesystem::create_directories(dir);
  return oragen::BuildDatabase(db).writeTo(dir);
}

class NationalNamesTest : public test_util::SampleExportTest,
                          public ::testing::WithParamInterface<NationalSet> {
 protected:
  void SetUp() override {
    // The character-set table gives the dump header its IDs.
    ASSERT_TRUE(LoadCharsetTable(ws_, {KESTREL_CHARSET_FILE}, nullptr).ok());
    // The database is rebuilt for each test in the fixture's folder, then the Chinese user and
    // table are selected, so each test starts with that table open.
    load(WriteDatabase(dir_.file("db"), GetParam()));
    select(kUser, kTable);
  }

  // Runs one export through the scripted UI. The one yes/no answer picks a dump file (true) or a
  // database load (false), and the folder answer is out(). A connect answer is queued only when a
  // server is given, so the PostgreSQL test, already connected, leaves that queue empty.
  ExportOutcome exportTo(bool dump, const std::string& server = {}) {
    ui_.messages.clear();
    ui_.yesNoAnswers = {dump};
    ui_.folderAnswers = {out()};
    if (!server.empty()) ui_.connectAnswers = {server};
    Button3Enter(ws_);
    return ExportTableData(ws_, form_, ui_);
  }
};

TEST_P(NationalNamesTest, TreeGridAndScriptShowTheNames) {
  const StringGrid& grid = form_.StringGrid1;
  ASSERT_EQ(grid.RowCount(), 4) << "headers, two rows and the empty last row";
  // Cells are (column, row): row 0 holds the column names, and rows 1 and 2 hold kRows in order.
  EXPECT_EQ(grid.Cell(1, 0), kIdColumn);
  EXPECT_EQ(grid.Cell(2, 0), kNameColumn);
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(grid.Cell(1, row), kRows[row - 1][0]);
    EXPECT_EQ(grid.Cell(2, row), kRows[row - 1][1]);
  }
  const std::string script = TableScript(form_.Label8, ws_.table.columns, ScriptForm::kScript);
  EXPECT_NE(script.find(kTable), std::string::npos) << script;
  EXPECT_NE(script.find(kNameColumn), std::string::npos) << script;
}

// The header must name the test's set, and the table and column names must be in that set's bytes.
// For ZHS16GBK those bytes differ from the UTF-8 in kTable, so a dump written in UTF-8 fails these
// compares.
TEST_P(NationalNamesTest, DumpCarriesTheNamesInTheHeadersCharacterSet) {
  exportTo(true);
  std::string error;
  const auto dump = dump_test::ParseDump(dump_test::ReadWholeFile(ws_.dumpFileName), error);
  ASSERT_TRUE(dump) << error;
  const std::int32_t id = GetParam().id;
  EXPECT_EQ(dump->databaseCharsetId, id);
  EXPECT_EQ(dump->tableName, Stored(kTable, id));
  EXPECT_NE(dump->createTable.find(Stored(kNameColumn, id)), std::string::npos);
  // The INSERT names each column in quotes and binds one placeholder per column, :1 and :2.
  EXPECT_EQ(dump->insert, "INSERT INTO \"" + Stored(kTable, id) + "\" (\"" + Stored(kIdColumn, id) +
                              "\", \"" + Stored(kNameColumn, id) + "\") VALUES (:1, :2)");
  ASSERT_EQ(dump->rows.size(), kRows.size());
}

TEST_P(NationalNamesTest, SqliteGetsTheNamesAndValues) {
  const std::string database = dir_.file("out.db");
  // A "sqlite:" prefix on the connect answer makes the target a SQLite file. The query spells the
  // Chinese names in UTF-8, so it finds the table only if they arrived in UTF-8.
  const ExportOutcome outcome = exportTo(false, "sqlite:" + database);
  EXPECT_EQ(outcome.rowsInserted, 2) << (ui_.messages.empty() ? "" : ui_.messages.front());
  const test_util::SqlRows rows =
      test_util::QuerySqlite(database, std::string("SELECT \"") + kIdColumn + "\", \"" +
                                           kNameColumn + "\" FROM \"" + kTable + "\" ORDER BY 1");
  EXPECT_EQ(rows, (test_util::SqlRows{{"1", "张三"}, {"2", "李四·王五"}}));
}

// Skipped with no test server. The target table is created in a fresh schema before the export,
// with the Chinese names quoted, and rows come back as fields joined by '|'.
TEST_P(NationalNamesTest, PostgresGetsTheNamesAndValues) {
  const auto server = test_util::PostgresTestServerFromEnvironment();
  if (!server) GTEST_SKIP() << test_util::kNoPostgresServer;
  ui_.connectAnswers = {server->server};
  ui_.connectUser = server->user;
  ui_.connectPassword = server->password;
  ASSERT_TRUE(EnsureConnected(ws_, ui_)) << ui_.messages.front();
  auto schema = test_util::CreatePostgresTestSchema(*ws_.session);
  ASSERT_TRUE(schema.ok()) << schema.status().message();
  const std::string table = schema.value() + ".\"" + kTable + "\"";
  ASSERT_TRUE(test_util::ExecuteSql(*ws_.session, "CREATE TABLE " + table + " (\"" + kIdColumn +
                                                      "\" numeric, \"" + kNameColumn + "\" text)")
                  .ok());
  const ExportOutcome outcome = exportTo(false);
  EXPECT_EQ(outcome.rowsInserted, 2) << (ui_.messages.empty() ? "" : ui_.messages.front());
  auto rows =
      test_util::PostgresQueryRows(*server, std::string("SELECT \"") + kIdColumn + "\", \"" +
                                                kNameColumn + "\" FROM " + table + " ORDER BY 1");
  ASSERT_TRUE(rows.ok()) << rows.status().message();
  EXPECT_EQ(rows.value(), (std::vector<std::string>{"1|张三", "2|李四·王五"}));
  (void)test_util::DropPostgresTestSchema(*ws_.session, schema.value());
}

// The lambda gives each instance its test name from the set's name, so a failure shows ZHS16GBK or
// AL32UTF8.
INSTANTIATE_TEST_SUITE_P(DatabaseSets, NationalNamesTest,
                         ::testing::Values(NationalSet{"ZHS16GBK", 852},
                                           NationalSet{"AL32UTF8", 873}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel

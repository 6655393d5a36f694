// "6 export data" and "import all" into PostgreSQL over ODBC, through the
// program's own statements: the test server's schema holds Oracle's conversion
// functions and the target tables in PostgreSQL's types (the program's CREATE
// TABLE speaks Oracle's and fails there, which the export passes over).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/postgres_fixture.h"
#include "shell/data_export.h"
#include "shell/whole_run_export.h"
#include "sample_export_fixture.h"
#include "shell/connect_dialog.h"

namespace kestrel {
namespace {

using test_util::PostgresTestServer;

// Skips without a test server. Otherwise it loads the sample, connects through the scripted
// connect dialog, and makes a fresh schema for the test's tables.
class PostgresExportTest : public test_util::SampleExportTest {
 protected:
  void SetUp() override {
    auto server = test_util::PostgresTestServerFromEnvironment();
    if (!server) GTEST_SKIP() << test_util::kNoPostgresServer;
    server_ = *server;
    load();
    ui_.connectAnswers = {server_.server};
    ui_.connectUser = server_.user;
    ui_.connectPassword = server_.password;
    ASSERT_TRUE(EnsureConnected(ws_, ui_)) << ui_.messages.front();
    auto schema = test_util::CreatePostgresTestSchema(*ws_.session);
    ASSERT_TRUE(schema.ok()) << schema.status().message();
    schema_ = schema.value();
  }
  void TearDown() override {
    // gtest runs TearDown even when SetUp skipped or failed, so the schema is dropped only when
    // one was made and the session was opened.
    if (!schema_.empty()) (void)test_util::DropPostgresTestSchema(*ws_.session, schema_);
  }

  // An ASSERT inside this helper ends only the helper, so a failed CREATE TABLE is reported but
  // the test goes on.
  void createTable(const std::string& sql) {
    const Status status = test_util::ExecuteSql(*ws_.session, sql);
    ASSERT_TRUE(status.ok()) << status.message();
  }

  // The single false answer picks a database load over a dump file. No connect answer is queued,
  // so the session opened in SetUp must be reused, which the first test checks through
  // connectDialogs.
  ExportOutcome exportToDatabase() {
    ui_.messages.clear();
    ui_.yesNoAnswers = {false};
    Button3Enter(ws_);
    return ExportTableData(ws_, form_, ui_);
  }

  // Returns each row as its fields joined by '|'. A failed query is reported and gives an empty
  // list, so the compare that follows fails too.
  std::vector<std::string> rows(const std::string& sql) {
    auto result = test_util::PostgresQueryRows(server_, sql);
    EXPECT_TRUE(result.ok()) << result.status().message();
    return result.ok() ? result.value() : std::vector<std::string>{};
  }

  PostgresTestServer server_;
  std::string schema_;
};

TEST_F(PostgresExportTest, EveryTypeOfTheTypeTableLandsWithItsValue) {
  createTable(
      "CREATE TABLE \"ALL_TYPES\" (\"ID\" numeric(6,0), \"N_NUMBER\" numeric(12,3), "
      "\"N_FLOAT\" double precision, \"C_VARCHAR2\" varchar(40), \"C_NVARCHAR2\" varchar(20), "
      "\"C_CHAR\" char(10), \"C_NCHAR\" char(5), \"D_DATE\" timestamp, "
      "\"T_TIMESTAMP\" timestamp(6), \"T_TIMESTAMP_TZ\" timestamptz, "
      "\"T_TIMESTAMP_LTZ\" timestamp(6), \"I_YEAR_MONTH\" interval, \"I_DAY_SECOND\" interval, "
      "\"B_FLOAT\" real, \"B_DOUBLE\" double precision, \"R_RAW\" bytea, \"L_CLOB\" text, "
      "\"L_BLOB\" bytea, \"L_LONG\" text)");
  select("HR", "ALL_TYPES");
  const ExportOutcome outcome = exportToDatabase();
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.rowsInserted, 4);
  EXPECT_EQ(outcome.rowsFailed, 0);
  EXPECT_EQ(ui_.connectDialogs, 1) << "the open session is reused";

  // Dates and timestamps go through to_char, timestamptz is shown in UTC, and bytea is shown in
  // hex. This makes the text compared independent of the server's output settings, with .US giving
  // six fractional digits.
  const std::string columns =
      "\"ID\", \"N_NUMBER\", \"N_FLOAT\", \"C_VARCHAR2\", \"C_NVARCHAR2\", \"C_CHAR\", "
      "\"C_NCHAR\", to_char(\"D_DATE\", 'YYYY-MM-DD HH24:MI:SS'), "
      "to_char(\"T_TIMESTAMP\", 'YYYY-MM-DD HH24:MI:SS.US'), "
      "to_char(\"T_TIMESTAMP_TZ\" AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.US'), "
      "\"T_TIMESTAMP_LTZ\", \"I_YEAR_MONTH\", \"I_DAY_SECOND\", \"B_FLOAT\", \"B_DOUBLE\", "
      "encode(\"R_RAW\", 'hex'), \"L_CLOB\", encode(\"L_BLOB\", 'hex'), \"L_LONG\"";
  // Four rows ordered by ID, NULL where a value is absent. Row 4 is NULL in every column but ID.
  EXPECT_EQ(rows("SELECT " + columns + " FROM " + schema_ + ".\"ALL_TYPES\" ORDER BY \"ID\""),
            (std::vector<std::string>{
                "1|12345.678|3.14159265358979|plain text|Grüße|CHAR      |NCHR |"
                "2014-12-31 23:59:59|2020-02-29 12:30:45.123456|2021-07-01 04:00:00.500000|"
                "1999-12-31 23:00:00|1 year 6 mons|3 days 04:05:06.5|1.5|-2.25|deadbeef00ff|"
                "LOB text: Grüße 数据|cafe00babe|long value bytes",  // LONG lands as text
                // BINARY_FLOAT -0 is bound as the float itself, sign kept (the grid shows "0").
                "2|-0.001|NULL|数据库|NULL|NULL|NULL|0001-01-01 00:00:00|NULL|"
                "2000-01-01 00:00:00.000000|NULL|-6 mons|-1 days -02:03:04|-0|1e+300|NULL|NULL|"
                "NULL|NULL",
                "3|0.000|1e-05|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
                "NULL|NULL|NULL",
                "4|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
                "NULL|NULL|NULL",
            }));
}

// Only EMP and SALGRADE get target tables, and the run starting at EMP must fill both and end in a
// single success prompt. A count of 14, a salary sum of 29025.00 and the earliest hire date show
// EMP arrived whole, and SALGRADE must hold 5 rows.
TEST_F(PostgresExportTest, WholeRunFromTheThirdTableArrivesComplete) {
  // SCOTT's tables in tree order: BONUS, DEPT, EMP, SALGRADE.
  createTable(
      "CREATE TABLE \"EMP\" (\"EMPNO\" numeric(4,0) PRIMARY KEY, \"ENAME\" varchar(10), "
      "\"JOB\" varchar(9), \"MGR\" numeric(4,0), \"HIREDATE\" timestamp, \"SAL\" numeric(7,2), "
      "\"COMM\" numeric(7,2), \"DEPTNO\" numeric(2,0))");
  createTable(
      "CREATE TABLE \"SALGRADE\" (\"GRADE\" numeric, \"LOSAL\" numeric, \"HISAL\" numeric)");
  select("SCOTT", "EMP");
  ui_.yesNoAnswers = {true, false};
  Button11Click(ws_, form_, ui_);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Prompt|import to table success "});
  EXPECT_EQ(rows("SELECT count(*), sum(\"SAL\"), min(\"HIREDATE\") FROM " + schema_ + ".\"EMP\""),
            std::vector<std::string>{"14|29025.00|1980-12-17 00:00:00"});
  EXPECT_EQ(rows("SELECT count(*) FROM " + schema_ + ".\"SALGRADE\""),
            std::vector<std::string>{"5"});
}

}  // namespace
}  // namespace kestrel

// load --db postgresql://… against the PostgreSQL test server
// (scripts/test-postgres.sh; skipped when KESTREL_TEST_PG is unset): the table
// made with mapped types and every value of the sample's ALL_TYPES arriving
// exactly, a second load refused unless --if-exists says what to do, a server
// that cannot be reached or a refused login failing before any datafile is
// read, and a partitioned table of the shapes database with LOBs loading whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/command_runner.h"
#include "db/postgres_connection.h"
#include "oragen/database_builder.h"
#include "oragen/sample_database.h"
#include "oragen/shapes_database.h"

namespace kestrel::cli_test {
namespace {

namespace fs = std::filesystem;

class CliPostgresLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* server = std::getenv("KESTREL_TEST_PG");
    if (server == nullptr || *server == '\0') return;
    server_ = server;
    const char* password = std::getenv("KESTREL_TEST_ODBC_PASSWORD");
    password_ = password ? password : "";
    std::string pattern = (fs::temp_directory_path() / "kestrel-pg-load-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX of the pattern in place, so afterwards the pattern
    // holds the name of the directory it made, and that name becomes dir_.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The password goes into a file that every load names with --password-file, so it never
    // appears on a command line; the login test below checks that a wrong password is not echoed
    // to stderr either.
    std::ofstream(dir_ / "password") << password_ << "\n";
    // Both databases are built once per suite with 8192-byte blocks; every test reads them and
    // none writes to them.
    const auto sample = oragen::BuildDatabase(oragen::SampleDatabase(8192, false, false))
                            .writeTo((dir_ / "sample").string());
    // sample_ and shapes_ hold ready-made datafile arguments, not paths, so they can be spliced
    // straight into a command.
    sample_ = Files(sample);
    shapes_ = Files(oragen::WriteShapesDatabase((dir_ / "shapes").string(), 8192).paths);
  }
  static void TearDownTestSuite() {
    // dir_ stays empty when the suite returned early for lack of a server, so nothing is removed
    // then.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void SetUp() override {
    // Every test is skipped here when the environment gave no server, because SetUpTestSuite then
    // left server_ empty.
    if (server_.empty()) GTEST_SKIP() << "KESTREL_TEST_PG is not set (scripts/test.sh sets it)";
    auto connected = PgConnection::Connect(server_, "", password_, 10);
    ASSERT_TRUE(connected.ok()) << connected.status().message();
    connection_ = std::move(connected.value());
    std::random_device random;
    // A fresh schema of up to nine random digits, such as kt_load_123456789, keeps each test's
    // tables apart; a name already taken would make CREATE SCHEMA fail the assertion.
    schema_ = "kt_load_" + std::to_string(random() % 1000000000);
    ASSERT_TRUE(connection_->exec("CREATE SCHEMA " + schema_).ok());
  }
  void TearDown() override {
    // connection_ is null when SetUp failed before connecting; CASCADE drops every table the test
    // loaded, and a failure to drop is ignored.
    if (connection_) (void)connection_->exec("DROP SCHEMA " + schema_ + " CASCADE");
  }

  // The first path becomes --system and each later one --user, so {a, b, c} gives "--system
  // Quote(a) --user Quote(b) --user Quote(c)"; an empty list throws from at(0).
  static std::string Files(const std::vector<std::string>& paths) {
    std::string files = "--system " + Quote(paths.at(0));
    for (std::size_t i = 1; i < paths.size(); ++i) files += " --user " + Quote(paths[i]);
    return files;
  }
  // kestrel-cli load into this test's schema, the password from its file.
  CommandRun load(const std::string& files, const std::string& table,
                  const std::string& more = "") const {
    // Extra options go last; when more is empty the command simply ends in a space.
    return cli("load " + files + " " + table + " --db " + Quote(server_) + " --schema " + schema_ +
               " --password-file " + Quote((dir_ / "password").string()) + " " + more);
  }
  static CommandRun cli(const std::string& arguments) {
    // Every run shares one stderr capture file in the suite's directory.
    return RunCommand(std::string(KESTREL_CLI_PATH) + " " + arguments, dir_ / "stderr.txt");
  }
  // The rows of a query, fields split by tabs, rows by line feeds.
  std::string query(const std::string& sql) const {
    auto rows = connection_->query(sql, {});
    EXPECT_TRUE(rows.ok()) << rows.status().message();
    std::string text;
    // A failed query has already failed the test through EXPECT_TRUE, and here it yields empty
    // text.
    if (!rows.ok()) return text;
    for (const auto& row : rows.value()) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) text += "\t";
        // A NULL field reads as <NULL>, so the row ("1", NULL) becomes "1\t<NULL>\n".
        text += row[i].value_or("<NULL>");
      }
      text += "\n";
    }
    return text;
  }

  // The static members are shared by every test in the suite; connection_ and schema_ are remade
  // for each test.
  static std::string server_;
  static std::string password_;
  static fs::path dir_;
  static std::string sample_;
  static std::string shapes_;
  std::unique_ptr<PgConnection> connection_;
  std::string schema_;
};

std::string CliPostgresLoad::server_;
std::string CliPostgresLoad::password_;
fs::path CliPostgresLoad::dir_;
std::string CliPostgresLoad::sample_;
std::string CliPostgresLoad::shapes_;

TEST_F(CliPostgresLoad, EveryTypeArrivesInItsMappedColumnExactly) {
  const CommandRun run = load(sample_, "HR.ALL_TYPES");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The sample's ALL_TYPES holds four rows, which are the four lines expected below.
  EXPECT_NE(run.out.find("4 rows inserted"), std::string::npos) << run.out;
  const std::string table = schema_ + ".\"ALL_TYPES\"";
  // Fixing the time zone and the interval style makes timestamps with time zone and intervals
  // print the same way on any server, so the texts below compare exactly.
  ASSERT_TRUE(connection_->exec("SET TimeZone = 'UTC'; SET IntervalStyle = 'postgres'").ok());
  // attnum > 0 leaves out system columns, and ORDER BY attnum lists the types in the table's
  // column order.
  EXPECT_EQ(query("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = '" +
                  table + "'::regclass AND attnum > 0 ORDER BY attnum"),
            "bigint\nnumeric(12,3)\ndouble precision\ncharacter varying(40)\n"
            "character varying(20)\ncharacter(10)\ncharacter(5)\n"
            "timestamp(0) without time zone\ntimestamp(6) without time zone\n"
            "timestamp(6) with time zone\ntimestamp(6) with time zone\ninterval\ninterval\n"
            "real\ndouble precision\nbytea\ntext\nbytea\ntext\n");
  EXPECT_EQ(query("SELECT \"ID\", \"N_NUMBER\", \"C_VARCHAR2\", \"C_NVARCHAR2\", \"D_DATE\", "
                  "\"T_TIMESTAMP\", \"T_TIMESTAMP_TZ\", \"I_YEAR_MONTH\", \"I_DAY_SECOND\", "
                  "\"B_FLOAT\", \"B_DOUBLE\", encode(\"R_RAW\", 'hex'), \"L_CLOB\", "
                  "encode(\"L_BLOB\", 'hex') FROM " + table + " ORDER BY \"ID\""),
            "1\t12345.678\tplain text\tGrüße\t2014-12-31 23:59:59\t2020-02-29 12:30:45.123456\t"
            "2021-07-01 04:00:00.5+00\t1 year 6 mons\t3 days 04:05:06.5\t1.5\t-2.25\tdeadbeef00ff\t"
            "LOB text: Grüße 数据\tcafe00babe\n"
            "2\t-0.001\t数据库\t<NULL>\t0001-01-01 00:00:00\t<NULL>\t2000-01-01 00:00:00+00\t"
            "-6 mons\t-1 days -02:03:04\t-0\t1e+300\t<NULL>\t<NULL>\t<NULL>\n"
            "3\t0.000\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t"
            "<NULL>\t<NULL>\t<NULL>\n"
            "4\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t<NULL>\t"
            "<NULL>\t<NULL>\t<NULL>\n");
}

TEST_F(CliPostgresLoad, ASecondLoadIsRefusedUnlessIfExistsSaysWhatToDo) {
  ASSERT_EQ(load(sample_, "SCOTT.EMP").exitCode, 0);
  const std::string count = "SELECT count(*) FROM " + schema_ + ".\"EMP\"";
  const CommandRun again = load(sample_, "SCOTT.EMP");
  // A refused second load ends with status 1 and leaves the 14 rows from the first load untouched.
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already holds 14 rows; say --if-exists append, replace or skip"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(query(count), "14\n");
  const struct {
    const char* choice;
    const char* rows;
  } cases[] = {{"append", "28\n"}, {"skip", "28\n"}, {"replace", "14\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    const CommandRun run = load(sample_, "SCOTT.EMP", std::string("--if-exists ") + c.choice);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(query(count), c.rows);
  }
  // An unknown --if-exists choice is expected to end with status 2, unlike the refusal's 1.
  EXPECT_EQ(load(sample_, "SCOTT.EMP", "--if-exists sometimes").exitCode, 2);
}

// A table made beforehand whose CHECK refuses one row: the chunk holding it
// is halved until that row stands alone; it alone is left out and logged.
TEST_F(CliPostgresLoad, ARowTheServerRefusesCostsOnlyItself) {
  // The table exists before the load, and its CHECK refuses exactly one of EMP's 14 rows, the one
  // whose EMPNO is 7788.
  ASSERT_TRUE(connection_
                  ->exec("CREATE TABLE " + schema_ +
                         ".\"EMP\" (\"EMPNO\" bigint CHECK (\"EMPNO\" <> 7788), \"ENAME\" text, "
                         "\"JOB\" text, \"MGR\" bigint, \"HIREDATE\" timestamp, \"SAL\" numeric, "
                         "\"COMM\" numeric, \"DEPTNO\" bigint)")
                  .ok());
  const CommandRun run = load(sample_, "SCOTT.EMP");
  // The load still ends with status 1 because one row failed, even though the other 13 arrived.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("13 rows inserted"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 failed"), std::string::npos) << run.out;
  EXPECT_EQ(query("SELECT count(*) FROM " + schema_ + ".\"EMP\" WHERE \"EMPNO\" = 7788"), "0\n");
  EXPECT_EQ(query("SELECT count(*) FROM " + schema_ + ".\"EMP\""), "13\n");
}

// load-all: every table of the user from the one named on, into one schema;
// a second run is refused before any table is loaded, each table that holds
// rows named, unless --if-exists says what to do.
TEST_F(CliPostgresLoad, LoadAllTakesEveryTableOfTheUserOnce) {
  const auto loadAll = [this](const std::string& more) {
    // more is appended with no space before it, so callers pass their options with a leading
    // space.
    return cli("load-all " + sample_ + " SCOTT.BONUS --db " + Quote(server_) + " --schema " +
               schema_ + " --password-file " + Quote((dir_ / "password").string()) + more);
  };
  // One query counts all three tables, sorted by name, so a single string can be compared.
  const std::string counts =
      "SELECT relname, n FROM (SELECT 'DEPT' AS relname, count(*) AS n FROM " + schema_ +
      ".\"DEPT\" UNION ALL SELECT 'EMP', count(*) FROM " + schema_ +
      ".\"EMP\" UNION ALL SELECT 'SALGRADE', count(*) FROM " + schema_ +
      ".\"SALGRADE\") t ORDER BY 1";
  const CommandRun first = loadAll("");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(query(counts), "DEPT\t4\nEMP\t14\nSALGRADE\t5\n");
  const CommandRun again = loadAll("");
  // The second run is refused as a whole, and its error names each table that already holds rows.
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("EMP: \"" + schema_ + "\".\"EMP\" already holds 14 rows"),
            std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("nothing loaded"), std::string::npos) << again.err;
  const CommandRun replaced = loadAll(" --if-exists replace");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  // Replace reloads each table rather than adding to it, so the counts match the first run's.
  EXPECT_EQ(query(counts), "DEPT\t4\nEMP\t14\nSALGRADE\t5\n");
}

// unload --db: every table of the named users, a schema per user named like
// it, and the report file unload writes; a second run refuses each table.
TEST_F(CliPostgresLoad, UnloadPutsEachUserIntoASchemaOfItsOwn) {
  // unload writes into a schema named after the user, not into schema_, so TearDown would not drop
  // it; it is dropped here first and again at the end.
  ASSERT_TRUE(connection_->exec("DROP SCHEMA IF EXISTS \"SCOTT\" CASCADE").ok());
  const std::string unload = "unload " + sample_ + " SCOTT --dir " +
                             Quote((dir_ / "unloaded").string()) + " --db " + Quote(server_) +
                             " --password-file " + Quote((dir_ / "password").string());
  const CommandRun run = cli(unload);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(query("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                  "'SCOTT' ORDER BY 1"),
            "BONUS\nDEPT\nEMP\nSALGRADE\n");
  EXPECT_EQ(query("SELECT count(*) FROM \"SCOTT\".\"EMP\""), "14\n");
  const std::string report = ReadText(dir_ / "unloaded" / "unload-report.txt");
  EXPECT_NE(report.find("SCOTT.EMP\t14 rows"), std::string::npos) << report;
  // The total of 23 rows is EMP's 14, DEPT's 4 and SALGRADE's 5, which leaves the fourth table,
  // BONUS, empty.
  EXPECT_NE(report.find("total\t4 tables\t23 rows"), std::string::npos) << report;
  const CommandRun again = cli(unload);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("SCOTT.EMP: \"SCOTT\".\"EMP\" already holds 14 rows"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(query("SELECT count(*) FROM \"SCOTT\".\"EMP\""), "14\n");
  ASSERT_TRUE(connection_->exec("DROP SCHEMA \"SCOTT\" CASCADE").ok());
}

// Before any datafile is read: the datafiles named here do not exist, so a
// failure that names them would show the server was tried too late.
TEST_F(CliPostgresLoad, AServerOrLoginThatFailsStopsTheLoadFirst) {
  // None of these datafiles exists, so an error naming them would mean the datafiles were read
  // before the server was tried.
  const std::string missing = "--system /nonexistent/system01.dbf SCOTT.EMP";
  // Port 1 on the loopback address is used as a server that cannot be reached.
  const CommandRun unreachable = cli("load " + missing + " --db postgresql://kestrel@127.0.0.1:1/x");
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_NE(unreachable.err.find("PostgreSQL: cannot connect"), std::string::npos)
      << unreachable.err;
  std::ofstream(dir_ / "wrong") << "not-the-password\n";
  const CommandRun refused = cli("load " + missing + " --db " + Quote(server_) +
                                 " --password-file " + Quote((dir_ / "wrong").string()));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << refused.err;
  // The error must not repeat the password that was given.
  EXPECT_EQ(refused.err.find("not-the-password"), std::string::npos);
  const CommandRun noSchema =
      cli("load " + missing + " --db " + Quote(server_) + " --schema kt_no_such_schema" +
          " --password-file " + Quote((dir_ / "password").string()));
  EXPECT_EQ(noSchema.exitCode, 1);
  EXPECT_NE(noSchema.err.find("PostgreSQL has no schema \"kt_no_such_schema\""), std::string::npos)
      << noSchema.err;
}

// ARCHIVE: partitions, a CLOB and a BLOB stored out of row in LOB segments.
TEST_F(CliPostgresLoad, APartitionedTableWithLobsLoadsWhole) {
  // Two jobs load the partitions alongside each other.
  const CommandRun run = load(shapes_, "SHAPES.ARCHIVE", "--jobs 2");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The rows command reads the same table straight from the datafiles and serves as the expected
  // text.
  const CommandRun rows = cli("rows " + shapes_ + " SHAPES.ARCHIVE --all");
  ASSERT_EQ(rows.exitCode, 0) << rows.err;
  // A header line is prepended to the query's output, NULLs are written as <NULL>, and the BLOB is
  // shown as upper-case hex, so that the server's rows can match the rows command's output text
  // for text.
  EXPECT_EQ("ID\tBODY\tPICTURE\n" +
                query("SELECT \"ID\", coalesce(\"BODY\", '<NULL>'), coalesce(upper(encode("
                      "\"PICTURE\", 'hex')), '<NULL>') FROM " + schema_ + ".\"ARCHIVE\""),
            rows.out);
}

}  // namespace
}  // namespace kestrel::cli_test

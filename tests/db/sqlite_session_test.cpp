// The SQLite session end to end: connect, the program's CREATE TABLE and
// INSERT statements with every kind of parameter, read back with sqlite3 itself.
#include "db/sqlite_session.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "db/server_session.h"
#include "export/table_script.h"
#include "i18n/test_temp_dir.h"

namespace kestrel {
namespace {

using test_util::TempDir;

// A distinctive text, so the tests can search every error message for it.
constexpr const char* kPassword = "Tiger#Secret-77";

// The fields not set here keep their defaults; charsetForm, for example, is set later only where a
// test needs it.
Trdsyscolumns Column(const char* name, int typeNo, int length, int precision, int scale) {
  Trdsyscolumns column;
  column.name = name;
  column.typeNo = typeNo;
  column.length = length;
  column.precisionNo = precision;
  column.scale = scale;
  return column;
}

// SCOTT.EMP with the types SQLite's grammar does not take as they stand.
std::vector<Trdsyscolumns> EmpColumns() {
  // Per the comment in AcceptsEveryTypeTheTableScriptWrites, precision and scale of -10 mean
  // neither is given, as for SAL.
  return {Column("empno", 2, 22, 4, 0),        Column("ename", 1, 10, 0, 0),
          Column("hiredate", 12, 7, 0, 0),     Column("stamp", 180, 11, 0, 6),
          Column("stamp_tz", 181, 13, 0, 6),   Column("span", 183, 11, 2, 6),
          Column("code", 23, 16, 0, 0),        Column("rate", 101, 8, 0, 0),
          Column("sal", 2, 22, -10, -10)};
}

// The leading blank is part of the statement text. The read-back expects ISO texts and raw bytes,
// so the to_date, to_timestamp, to_timestamp_tz and hextoraw calls are evaluated with the masks
// exactly as written here.
constexpr const char* kInsert =
    " insert into EMP(EMPNO,ENAME,HIREDATE,STAMP,STAMP_TZ,SPAN,CODE,RATE,SAL) values "
    "(:p0,:p1,to_date(:p2,'yyyy-mm-dd HH24:mi:ss'),"
    "to_timestamp(:p3,'yyyy-mm-dd HH24:mi:ss.ff'),"
    "to_timestamp_tz(:p4,'yyyy-mm-dd HH24:mi:ss.ff TZH:TZM'),:p5,hextoraw(:p6),:p7,:p8)";

// Runs a query with sqlite3 itself and gives each row as "|"-joined values,
// blobs as hexadecimal, NULL as "NULL".
std::vector<std::string> ReadBack(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // This is a second, read-only connection, so it sees only what the session has committed.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0) row += "|";
      // A blob is written as upper-case hex pairs, so bytes 00, ff, 10 read back as "00FF10".
      switch (sqlite3_column_type(statement, i)) {
        case SQLITE_NULL: row += "NULL"; break;
        case SQLITE_BLOB: {
          const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, i));
          for (int b = 0; b < sqlite3_column_bytes(statement, i); ++b) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", bytes[b]);
            row += hex;
          }
          break;
        }
        default:
          // sqlite3_column_text renders numbers as text, so a real 12.5 reads "12.5".
          row += reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      }
    }
    rows.push_back(row);
  }
  // The statement is finalized before the close, because sqlite3_close returns SQLITE_BUSY while a
  // statement is still open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

class SqliteSessionTest : public ::testing::Test {
 protected:
  // The password is set even for a file so that every failure message can be checked for it.
  Status connect() {
    session_.setServer("sqlite:" + path_);
    session_.setUser("scott");
    session_.setPassword(kPassword);
    return session_.connect();
  }
  // close and clearSql come first so that no earlier statement or its text carries over into this
  // one.
  Status run(const std::string& sql) {
    session_.close();
    session_.clearSql();
    session_.addSqlLine(sql);
    return session_.execute();
  }

  // dir_ is declared before path_ because members initialize in declaration order, and path_ is
  // built from dir_.
  TempDir dir_;
  std::string path_ = dir_.file("out.db");
  SqliteSession session_;
};

TEST_F(SqliteSessionTest, CreatesTheTableAndInsertsEveryKindOfValue) {
  ASSERT_FALSE(session_.connected());
  Status status = connect();
  ASSERT_TRUE(status.ok()) << status.message();
  ASSERT_TRUE(session_.connected());

  const std::string script = TableScript("EMP", EmpColumns(), ScriptForm::kScript);
  // Without this check the quoting rewrite could go untested if the script spelled the type some
  // other way.
  ASSERT_NE(script.find("TIMESTAMP(6) WITH TIME ZONE"), std::string::npos) << script;
  status = run(script);
  ASSERT_TRUE(status.ok()) << status.message() << "\n" << script;
  // The same CREATE run a second time must fail, because the table now exists.
  EXPECT_FALSE(run(script).ok());  // the table exists now: an error, as the export expects

  session_.close();
  session_.clearSql();
  session_.addSqlLine(kInsert);
  // sqlText ends each added line with "\n".
  EXPECT_EQ(session_.sqlText(), std::string(kInsert) + "\n");
  // Row 1: every value; row 2: all NULL, set both ways (setNull and never set).
  session_.setDouble("p0", 7369);
  session_.setString("p1", "SMITH");
  session_.setString("p2", "1980-12-17 00:00:00");
  session_.setString("p3", "2014-12-31 23:59:59.123457");
  session_.setString("p4", "2014-12-31 23:59:59.500000 -05:30");
  session_.setString("p5", "+3 04:05:06.500000");
  session_.setString("p6", "00ff10");
  session_.setDouble("p7", 12.5);
  // A name given with its colon binds the same parameter as the bare name.
  session_.setInteger(":p8", 0);
  status = session_.execute();
  ASSERT_TRUE(status.ok()) << status.message();
  // No setter for p7 or p8 follows, yet row 2 reads NULL for RATE and SAL. So clearSql drops row
  // 1's bindings, and a parameter never set binds NULL.
  session_.clearSql();
  session_.addSqlLine(kInsert);
  session_.setInteger("p0", 7499);
  for (const char* name : {"p1", "p2", "p3", "p4", "p5", "p6"}) session_.setNull(name);
  status = session_.execute();
  ASSERT_TRUE(status.ok()) << status.message();

  // Committed as they ran: another connection sees both rows.
  EXPECT_EQ(ReadBack(path_, "select EMPNO, ENAME, HIREDATE, STAMP, STAMP_TZ, SPAN, CODE, RATE, SAL,"
                            " typeof(RATE) from EMP order by EMPNO"),
            (std::vector<std::string>{
                "7369|SMITH|1980-12-17 00:00:00|2014-12-31 23:59:59.123457|"
                "2014-12-31 23:59:59.500000-05:30|+3 04:05:06.500000|00FF10|12.5|0|real",
                "7499|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|null"}));
  // The declared types keep the Oracle type texts.
  EXPECT_EQ(ReadBack(path_, "select type from pragma_table_info('EMP') where name = 'STAMP_TZ'"),
            std::vector<std::string>{"TIMESTAMP(6) WITH TIME ZONE"});
}

TEST_F(SqliteSessionTest, AcceptsEveryTypeTheTableScriptWrites) {
  ASSERT_TRUE(connect().ok());
  struct Type {
    int typeNo;
    int charsetForm;  // 2: national character set
  };
  // Each pair is a type number and a charset form. Types listed twice, with form 2, cover the
  // national-character-set variants.
  const Type types[] = {{1, 1},   {1, 2},   {2, 1},   {8, 1},   {9, 1},   {9, 2},   {12, 1},
                        {23, 1},  {24, 1},  {69, 1},  {96, 1},  {96, 2},  {100, 1}, {101, 1},
                        {112, 1}, {112, 2}, {113, 1}, {114, 1}, {115, 1}, {178, 1}, {179, 1},
                        {180, 1}, {181, 1}, {182, 1}, {183, 1}, {208, 1}, {231, 1}, {58, 1}};
  std::vector<Trdsyscolumns> columns;
  for (const Type& type : types) {
    // Every column shares length 20, precision 2 and scale 6; names run c0, c1 and so on in order.
    Trdsyscolumns column = Column("", type.typeNo, 20, 2, 6);
    column.name = "c" + std::to_string(columns.size());
    column.charsetForm = type.charsetForm;
    columns.push_back(column);
  }
  // A number with precision and no scale, and one with neither.
  columns.push_back(Column("float_col", 2, 22, 10, -10));
  columns.push_back(Column("number_col", 2, 22, -10, -10));
  const std::string script = TableScript("ALL_TYPES", columns, ScriptForm::kScript);
  Status status = run(script);
  EXPECT_TRUE(status.ok()) << status.message() << "\n" << script;
  EXPECT_EQ(ReadBack(path_, "select count(*) from pragma_table_info('ALL_TYPES')"),
            std::vector<std::string>{std::to_string(columns.size())});
}

TEST_F(SqliteSessionTest, ReusesTheStatementRowAfterRow) {
  ASSERT_TRUE(connect().ok());
  ASSERT_TRUE(run("CREATE TABLE \"T\" (\"A\" NUMBER, \"B\" VARCHAR2(10 ) )").ok());
  session_.clearSql();
  session_.addSqlLine(" insert into T(A,B) values (:p0,:p1)");
  // The same statement text runs for each row with fresh bindings. A runs 0..99, so its sum is
  // 4950. max(B) compares text, and "row 99" sorts after "row 10" through "row 98".
  for (int row = 0; row < 100; ++row) {
    session_.setInteger("p0", row);
    session_.setString("p1", "row " + std::to_string(row));
    ASSERT_TRUE(session_.execute().ok()) << row;
  }
  EXPECT_EQ(ReadBack(path_, "select count(*), sum(A), max(B) from T"),
            std::vector<std::string>{"100|4950|row 99"});
}

// A batch lands whole or not at all, and leaves no transaction open either
// way: a row after a failed batch commits on its own.
TEST_F(SqliteSessionTest, BatchCommitsAllItsRowsOrNone) {
  ASSERT_TRUE(connect().ok());
  // The CHECK refuses A = 13, which lets a batch fail partway through.
  ASSERT_TRUE(run("CREATE TABLE T (A NUMBER CHECK (A <> 13), B TEXT, C)").ok());
  session_.clearSql();
  session_.addSqlLine(" insert into T(A,B,C) values (:p0,:p1,:p2)");
  // executeBatch binds only the names it is given, so this setting does not reach batch rows
  // (count(C) is 0). It is still in place for the plain execute further down.
  session_.setString("p2", "set apart");  // not used by a batch
  // p2 is not among the batch's names: it binds NULL.
  const std::vector<std::string> names = {"p0", ":p1"};
  std::vector<std::vector<DbValue>> rows;
  // A is a decimal a + 0.5, so twelve rows sum to 66 + 6 = 72. B is NULL when a is 0, 3, 6 or 9,
  // which leaves 8 non-NULL values.
  for (std::int64_t a = 0; a < 12; ++a) {
    rows.push_back({DbDecimal{std::to_string(a) + ".5"},
                    a % 3 == 0 ? DbValue() : "b" + std::to_string(a)});
  }
  Status status = session_.executeBatch(names, rows);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ReadBack(path_, "select count(*), cast(sum(A) as int), count(B), count(C) from T"),
            std::vector<std::string>{"12|72|8|0"});

  // This extends the same batch to 13 rows, with the refused row last. The count staying at 12
  // shows the twelve good rows were rolled back too.
  rows.push_back({std::int64_t{13}, std::string("refused")});
  status = session_.executeBatch(names, rows);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("CHECK constraint failed"), std::string::npos)
      << status.message();
  // A name that is not in the statement fails the batch before anything is written.
  EXPECT_FALSE(session_.executeBatch({"p0", "p9"}, {{std::int64_t{1}, std::int64_t{2}}}).ok());
  EXPECT_EQ(ReadBack(path_, "select count(*) from T"), std::vector<std::string>{"12"});

  // The plain execute, after two failed batches, still binds the earlier p2 and commits. That
  // shows no batch left a transaction open.
  session_.setInteger("p0", 99);
  ASSERT_TRUE(session_.execute().ok());
  EXPECT_EQ(ReadBack(path_, "select C from T where A = 99"), std::vector<std::string>{"set apart"});
  // An empty batch succeeds and writes nothing.
  ASSERT_TRUE(session_.executeBatch(names, {}).ok());

  SqliteSession unconnected;
  unconnected.addSqlLine("select 1");
  // A session that never connected refuses the batch.
  EXPECT_FALSE(unconnected.executeBatch(names, rows).ok());
}

TEST_F(SqliteSessionTest, ReportsErrorsWithoutThePassword) {
  struct Case {
    const char* name;
    std::string sql;
    std::vector<std::pair<std::string, DbValue>> parameters;
  };
  // Every case must fail at execute with a non-empty message that does not contain the password.
  // The "bad date" case fails because February 30 does not exist.
  const Case cases[] = {
      {"bad SQL", "insert into T values (((", {}},
      {"missing table", "insert into NOPE(A) values (:p0)", {{"p0", std::int64_t{1}}}},
      {"unknown parameter", "insert into T(A) values (:p0)", {{"p9", std::int64_t{1}}}},
      {"bad date", "insert into T(A) values (to_date(:p0,'yyyy-mm-dd HH24:mi:ss'))",
       {{"p0", std::string("2014-02-30 00:00:00")}}},
      {"bad hex", "insert into T(A) values (hextoraw(:p0))", {{"p0", std::string("xyz")}}},
      {"two statements", "insert into T(A) values (1); insert into T(A) values (2)", {}},
      {"no statement", "  ", {}},
  };
  ASSERT_TRUE(connect().ok());
  ASSERT_TRUE(run("CREATE TABLE T (A)").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_.clearSql();
    session_.addSqlLine(c.sql);
    for (const auto& [name, value] : c.parameters) session_.setParameter(name, value);
    Status status = session_.execute();
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(status.message().find(kPassword), std::string::npos) << status.message();
  }
  // Failed statements leave the connection up and the table empty.
  EXPECT_TRUE(session_.connected());
  EXPECT_EQ(ReadBack(path_, "select count(*) from T"), std::vector<std::string>{"0"});
}

TEST_F(SqliteSessionTest, FailedConnectsLeaveTheSessionDisconnected) {
  // garbage.db is 4096 bytes of 'x' and not a database. locked.db is empty and made read-only.
  test_util::WriteBytes(dir_.file("garbage.db"), std::string(4096, 'x'));
  test_util::WriteBytes(dir_.file("locked.db"), "");
  ::chmod(dir_.file("locked.db").c_str(), 0444);
  const bool root = ::geteuid() == 0;  // root writes to a read-only file regardless
  struct Case {
    std::string server;
    bool skipAsRoot;
  };
  const Case cases[] = {
      {"sqlite:" + dir_.file("no/such/folder/out.db"), false},
      {"sqlite:" + dir_.file("garbage.db"), false},
      {"sqlite:" + dir_.file("locked.db"), true},
      {"sqlite:", false},
      {"127.0.0.1:1521:orcl", false},
  };
  for (const Case& c : cases) {
    if (c.skipAsRoot && root) continue;
    SCOPED_TRACE(c.server);
    session_.setServer(c.server);
    session_.setPassword(kPassword);
    Status status = session_.connect();
    // Each connect must fail, leave the session disconnected, and keep the password out of the
    // message.
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(session_.connected());
    EXPECT_EQ(status.message().find(kPassword), std::string::npos) << status.message();
  }
  session_.addSqlLine("select 1");
  EXPECT_FALSE(session_.execute().ok());  // not connected
  // A failed connect to a missing folder must not create any of its directories.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("no")));
}

// The dialog's server text picks the session; a libpq-style PostgreSQL name
// is the command-line load's, and the dialog says how to reach that server.
TEST(ServerSessionTest, APostgresUriIsSentToTheCommandLineLoad) {
  // Both a URI and a key=value connection text are refused, with a message naming the command-line
  // load.
  for (const char* server : {"postgresql://kestrel@127.0.0.1:1/x", "host=db1 dbname=rescue"}) {
    SCOPED_TRACE(server);
    ServerSession session("Oracle");
    session.setServer(server);
    const Status status = session.connect();
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(session.connected());
    EXPECT_NE(status.message().find("kestrel-cli load --db"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrel

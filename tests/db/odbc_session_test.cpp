// The ODBC session: connection strings and placeholders as pure functions, then
// against the PostgreSQL test server the program's own insert statements with
// every kind of parameter, read back on a connection of their own.
#include "db/odbc_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/odbc_parameter_arrays.h"
#include "db/postgres_fixture.h"

namespace kestrel {
namespace {

using test_util::PostgresTestServer;

// Each byte becomes two lower-case hex digits, high nibble first, as PostgreSQL's encode(...,
// 'hex') prints them; "a" (0x61) gives "61". Comparing in this form checks UTF-8 text byte for
// byte.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(OdbcConnectionStringTest, BuildsOracleAndPassesOdbcThrough) {
  struct Row {
    const char* name;
    const char* server;
    const char* driver;
    const char* user;
    const char* password;
    const char* expected;
  };
  // host:port:SID becomes an Oracle TCP descriptor, with UID and PWD appended only when they are
  // given. Text after "odbc:" passes through, with a ';' added before the login when it lacks one.
  // Values with ';', '}' or blanks at the ends are braced with '}' doubled, so "p}w;UID=x" becomes
  // "{p}}w;UID=x}" and cannot add a key.
  const Row rows[] = {
      {"oracle with login", "127.0.0.1:1521:orcl", "Oracle", "scott", "tiger",
       "DRIVER={Oracle};DBQ=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=1521))"
       "(CONNECT_DATA=(SID=orcl)));UID=scott;PWD=tiger;"},
      {"oracle without login", "db.example.net:1522:PROD", "Oracle 19 ODBC driver", "", "",
       "DRIVER={Oracle 19 ODBC driver};DBQ=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)"
       "(HOST=db.example.net)(PORT=1522))(CONNECT_DATA=(SID=PROD)))"},
      {"split at the last two colons", "::1:1521:orcl", "Oracle", "", "",
       "DRIVER={Oracle};DBQ=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=::1)(PORT=1521))"
       "(CONNECT_DATA=(SID=orcl)))"},
      {"odbc as it stands", "odbc:DSN=warehouse;Timeout=5;", "Oracle", "", "",
       "DSN=warehouse;Timeout=5;"},
      {"odbc with login braced where needed", "odbc:DSN=warehouse", "Oracle", "u;x", "p}w;UID=x",
       "DSN=warehouse;UID={u;x};PWD={p}}w;UID=x};"},
      {"blanks at the ends braced", "odbc:DSN=w;", "Oracle", "u", " pw", "DSN=w;UID=u;PWD={ pw};"},
      {"user only", "odbc:DSN=w;", "Oracle", "u", "", "DSN=w;UID=u;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Result<std::string> result =
        OdbcConnectionString(row.server, row.driver, row.user, row.password);
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_EQ(result.value(), row.expected);
  }
}

TEST(OdbcConnectionStringTest, OtherServerTextsNameTheFormsAndNeverThePassword) {
  // Empty text, missing or empty fields, a non-numeric port and a bare "odbc:" are all refused.
  // The message must never echo the password.
  for (const char* server :
       {"", "orcl", "host:1521", "host:port:orcl", ":1521:orcl", "host:1521:", "odbc:"}) {
    SCOPED_TRACE(server);
    Result<std::string> result = OdbcConnectionString(server, "Oracle", "scott", "Sec#ret42");
    ASSERT_FALSE(result.ok());
    const std::string message = result.status().message();
    EXPECT_EQ(message.find("Sec#ret42"), std::string::npos) << message;
    // The bare "odbc:" case is checked only for the password. Every other malformed text must name
    // both accepted forms.
    if (std::string_view(server) != "odbc:") {
      EXPECT_NE(message.find("host:port:SID"), std::string::npos) << message;
      EXPECT_NE(message.find("odbc:"), std::string::npos) << message;
    }
  }
  // Text that would close the descriptor or add to it is refused.
  for (const char* server : {"db)(PORT=1:1521:orcl", "db:1521:orcl)(SID=x", "db x:1521:orcl",
                             "db:1521:or;PWD=x"}) {
    SCOPED_TRACE(server);
    // Parentheses, a blank or a ';' in the host, port or SID would change the descriptor or start
    // another key, so each one is refused instead of escaped.
    EXPECT_FALSE(OdbcConnectionString(server, "Oracle", "", "").ok());
  }
}

TEST(OdbcPlaceholdersTest, ReplacesNamesOutsideQuotesCommentsAndCasts) {
  struct Row {
    const char* name;
    const char* sql;
    const char* expected;
    std::vector<std::string> names;
  };
  // Each marker becomes '?' and its name is recorded in order, repeats included. A colon inside
  // quotes, comments or dollar-quoted bodies stays as written, as do a cast's "::", ":=" and a
  // lone colon. ":p10::int" yields one marker followed by its cast, and a '$' inside a name such
  // as COL$ does not open a dollar quote.
  const Row rows[] = {
      {"program insert",
       " insert into T(A,B,C) values (:p0,to_date(:p1,'yyyy-mm-dd HH24:mi:ss'),hextoraw(:p2))",
       " insert into T(A,B,C) values (?,to_date(?,'yyyy-mm-dd HH24:mi:ss'),hextoraw(?))",
       {"p0", "p1", "p2"}},
      {"quotes and repeated names", "select ':q', 'it''s :r', \"a:b\", :x from t where y = :x",
       "select ':q', 'it''s :r', \"a:b\", ? from t where y = ?", {"x", "x"}},
      {"postgres casts", "select x::text, :p10::int, y ::numeric",
       "select x::text, ?::int, y ::numeric", {"p10"}},
      {"comments", "select 1 -- :c\n, /* :d */ :e", "select 1 -- :c\n, /* :d */ ?", {"e"}},
      {"dollar quotes", "create function f() as $$ select ':g', $1 $$; $t$ :h $t$ :i",
       "create function f() as $$ select ':g', $1 $$; $t$ :h $t$ ?", {"i"}},
      {"dollars inside names", "select COL$:a, V$X$ from t", "select COL$?, V$X$ from t", {"a"}},
      {"assignment and lone colon", "begin x := 1; y : z; end", "begin x := 1; y : z; end", {}},
      {"unterminated quote", "select ':a", "select ':a", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The list is seeded with a stale entry to show that it is replaced, not appended to.
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(OdbcPlaceholders(row.sql, &names), row.expected);
    EXPECT_EQ(names, row.names);
  }
}

TEST(RepeatValuesRowTest, WritesTheOneRowAgainOrRefusesTheStatement) {
  struct Row {
    const char* sql;
    std::size_t rows;
    std::optional<std::string> expected;
  };
  // Only a single parenthesised VALUES row is repeated, comma-joined, with trailing blanks
  // dropped; brackets in quotes and a quoted VALUES name do not confuse it. A count of 1 returns
  // the text unchanged. A count of 0, several rows, RETURNING, INSERT ... SELECT, an unclosed
  // bracket, an UPDATE, and a word that merely starts with "insert" all give nullopt.
  const Row rows[] = {
      {" insert into \"T\"(\"A\",\"B\") values (?,to_date(?,'yyyy-mm-dd'))", 3,
       " insert into \"T\"(\"A\",\"B\") values (?,to_date(?,'yyyy-mm-dd')),"
       "(?,to_date(?,'yyyy-mm-dd')),(?,to_date(?,'yyyy-mm-dd'))"},
      {"INSERT INTO t VALUES(?, ')(', \"x)\") \n", 2,
       "INSERT INTO t VALUES(?, ')(', \"x)\"),(?, ')(', \"x)\")"},
      {"insert into \"VALUES\"(\"values\") values (?)", 2,
       "insert into \"VALUES\"(\"values\") values (?),(?)"},
      {"insert into t values (?)", 1, "insert into t values (?)"},
      {"insert into t values (?)", 0, std::nullopt},
      {"insert into t values (?), (?)", 2, std::nullopt},
      {"insert into t values (?) returning id", 2, std::nullopt},
      {"insert into t select ? from u", 2, std::nullopt},
      {"insert into t values (?", 2, std::nullopt},
      {"update t set a = (select 1 from x values (?))", 2, std::nullopt},
      {"insertion values (?)", 2, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(RepeatValuesRow(row.sql, row.rows), row.expected);
  }
}

// Without a connection, execute fails. A server text in neither form makes connect fail and leaves
// the session unconnected.
TEST(OdbcSessionTest, ExecuteNeedsAConnection) {
  OdbcSession session("Oracle");
  session.addSqlLine("select 1");
  EXPECT_FALSE(session.execute().ok());
  session.setServer("not a server");
  EXPECT_FALSE(session.connect().ok());
  EXPECT_FALSE(session.connected());
}

// What a marker's array holds: each element's text (or "NULL", or the number
// for a double or integer array).
std::vector<std::string> Elements(const OdbcParameterArray& array) {
  std::vector<std::string> out;
  // There is one indicator per element. Element k starts at k * elementBytes, SQL_NULL_DATA marks
  // NULL, and for text the indicator is the byte length.
  for (std::size_t k = 0; k < array.indicators.size(); ++k) {
    const char* element = array.buffer.data() + k * static_cast<std::size_t>(array.elementBytes);
    if (array.indicators[k] == SQL_NULL_DATA) {
      out.push_back("NULL");
    } else if (array.cType == SQL_C_DOUBLE) {
      SQLDOUBLE number;
      // memcpy is used instead of a cast because the byte buffer gives no alignment guarantee for
      // a double or an integer.
      std::memcpy(&number, element, sizeof number);
      // std::to_string prints six decimals, hence "2.500000" below.
      out.push_back(std::to_string(number));
    } else if (array.cType == SQL_C_SBIGINT) {
      SQLBIGINT number;
      std::memcpy(&number, element, sizeof number);
      out.push_back(std::to_string(number));
    } else {
      out.emplace_back(element, static_cast<std::size_t>(array.indicators[k]));
    }
  }
  return out;
}

TEST(OdbcParameterArraysTest, OneTypePerArrayAndArraysEndWhereAValueNeedsAnother) {
  const std::vector<std::vector<DbValue>> rows = {
      {DbDecimal{"1.5"}, std::string("a"), std::int64_t{1}},
      {std::int64_t{-7}, DbValue(), std::int64_t{2}},
      {DbDecimal{"-123.25"}, std::string("abcdef"), DbValue()},
      {2.5, std::string("x"), std::int64_t{3}},  // a double after decimals
      {DbValue(), std::string(kLongTextBytes + 1, 'L'), std::int64_t{4}},
  };
  // There is one entry per marker. Markers 0 to 2 take row columns 0 to 2, and -1 gives a marker
  // with no column, bound as NULL in every row.
  const std::vector<int> valueColumn = {0, 1, 2, -1};
  std::vector<OdbcParameterArray> arrays;
  // Starting at row 0 with at most 10 rows and 1 MiB, the fill stops after 3 rows, because row 3
  // puts a double into a column that so far holds decimals. The return value is the number of rows
  // taken.
  ASSERT_EQ(FillOdbcParameterArrays(rows, 0, 10, 1 << 20, valueColumn, &arrays), 3u);
  ASSERT_EQ(arrays.size(), 4u);
  // Integers beside decimals go in as decimal text; the precision and scale
  // hold the widest whole part and the longest fraction.
  EXPECT_EQ(arrays[0].cType, SQL_C_CHAR);
  EXPECT_EQ(arrays[0].sqlType, SQL_NUMERIC);
  // The widest whole part is 123 (3 digits) and the longest fraction is 25 (2 digits), so the
  // precision is 3 + 2 = 5 and the scale is 2.
  EXPECT_EQ(arrays[0].columnSize, 5u);
  EXPECT_EQ(arrays[0].decimalDigits, 2);
  EXPECT_EQ(Elements(arrays[0]), (std::vector<std::string>{"1.5", "-7", "-123.25"}));
  EXPECT_EQ(arrays[1].sqlType, SQL_VARCHAR);
  // The column size is the longest text, "abcdef", at 6 bytes.
  EXPECT_EQ(arrays[1].columnSize, 6u);
  EXPECT_EQ(Elements(arrays[1]), (std::vector<std::string>{"a", "NULL", "abcdef"}));
  EXPECT_EQ(arrays[2].cType, SQL_C_SBIGINT);
  EXPECT_EQ(Elements(arrays[2]), (std::vector<std::string>{"1", "2", "NULL"}));
  // The column-less marker still yields an array with one NULL per row taken.
  EXPECT_EQ(Elements(arrays[3]), (std::vector<std::string>{"NULL", "NULL", "NULL"}));

  // Restarting at row 3 takes rows 3 and 4. Column 0 is now a double array, and row 4's text, one
  // byte past kLongTextBytes, makes column 1 long varchar.
  ASSERT_EQ(FillOdbcParameterArrays(rows, 3, 10, 1 << 20, valueColumn, &arrays), 2u);
  EXPECT_EQ(arrays[0].cType, SQL_C_DOUBLE);
  EXPECT_EQ(Elements(arrays[0]), (std::vector<std::string>{"2.500000", "NULL"}));
  EXPECT_EQ(arrays[1].sqlType, SQL_LONGVARCHAR);

  // The byte bound ends an array early, the row bound too; one row always goes.
  EXPECT_EQ(FillOdbcParameterArrays(rows, 0, 10, 30, valueColumn, &arrays), 2u);
  EXPECT_EQ(FillOdbcParameterArrays(rows, 0, 1, 1 << 20, valueColumn, &arrays), 1u);
  // Row 4 alone is larger than a 1-byte bound, yet it is still taken, so a fill never returns 0
  // while rows remain. A start of 5 is past the last row and gives 0.
  EXPECT_EQ(FillOdbcParameterArrays(rows, 4, 10, 1, valueColumn, &arrays), 1u);
  EXPECT_EQ(FillOdbcParameterArrays(rows, 5, 10, 1 << 20, valueColumn, &arrays), 0u);
}

TEST(OdbcParameterArraysTest, BytesBindAsBinaryAndEndTextArrays) {
  const std::vector<std::vector<DbValue>> rows = {
      {DbBytes{{0x00, 0xCA, 0xFE}}},
      {DbValue()},
      {DbBytes{}},
      {DbBytes{std::vector<std::uint8_t>(kLongBinaryBytes + 1, 0x11)}},
      {std::string("text")},  // another kind: the array ends before it
  };
  std::vector<OdbcParameterArray> arrays;
  // Rows 0 to 3 are all bytes or NULL and form one array. The text in row 4 needs another type, so
  // 4 rows are taken.
  ASSERT_EQ(FillOdbcParameterArrays(rows, 0, 10, 1 << 20, {0}, &arrays), 4u);
  EXPECT_EQ(arrays[0].cType, SQL_C_BINARY);
  EXPECT_EQ(arrays[0].sqlType, SQL_LONGVARBINARY);
  // Every element slot is as wide as the longest value, here kLongBinaryBytes + 1, and that one
  // over-bound value makes the whole array long varbinary.
  EXPECT_EQ(arrays[0].elementBytes, static_cast<SQLLEN>(kLongBinaryBytes + 1));
  // The indicators are byte lengths: 3, then NULL, then 0 for the empty value (which is not NULL),
  // then the long value's length.
  EXPECT_EQ(arrays[0].indicators, (std::vector<SQLLEN>{3, SQL_NULL_DATA, 0,
                                                       SQLLEN(kLongBinaryBytes + 1)}));
  EXPECT_EQ(std::memcmp(arrays[0].buffer.data(), "\x00\xCA\xFE", 3), 0);
  ASSERT_EQ(FillOdbcParameterArrays(rows, 0, 2, 1 << 20, {0}, &arrays), 2u);
  // With the row bound at 2 the long value is left out, so the same leading bytes bind as plain
  // varbinary.
  EXPECT_EQ(arrays[0].sqlType, SQL_VARBINARY);
}

// A session connected to the test server, with a fresh schema of Oracle's
// conversion functions first on its search path.
class OdbcServerTest : public ::testing::Test {
 protected:
  // With no server in the environment the test is skipped. GTEST_SKIP here skips the body, but
  // TearDown still runs.
  void SetUp() override {
    std::optional<PostgresTestServer> server = test_util::PostgresTestServerFromEnvironment();
    if (!server) GTEST_SKIP() << test_util::kNoPostgresServer;
    server_ = *server;
    session_.setServer(server_.server);
    session_.setUser(server_.user);
    session_.setPassword(server_.password);
    Status connected = session_.connect();
    ASSERT_TRUE(connected.ok()) << connected.message();
    Result<std::string> schema = test_util::CreatePostgresTestSchema(session_);
    ASSERT_TRUE(schema.ok()) << schema.status().message();
    schema_ = schema.value();
  }
  void TearDown() override {
    // schema_ stays empty when SetUp skipped or failed before making the schema, so nothing is
    // dropped in that case.
    if (!schema_.empty()) {
      EXPECT_TRUE(test_util::DropPostgresTestSchema(session_, schema_).ok());
    }
  }

  void Run(const std::string& sql) {
    Status status = test_util::ExecuteSql(session_, sql);
    ASSERT_TRUE(status.ok()) << sql << ": " << status.message();
  }
  std::vector<std::string> Query(const std::string& sql) {
    // This reads through PostgresQueryRows on server_, not through session_, so what landed is
    // checked apart from the session that wrote it. On failure, the empty result makes the
    // caller's comparison fail.
    Result<std::vector<std::string>> rows = test_util::PostgresQueryRows(server_, sql);
    EXPECT_TRUE(rows.ok()) << rows.status().message();
    return rows.ok() ? rows.value() : std::vector<std::string>{};
  }

  PostgresTestServer server_;
  OdbcSession session_{"Oracle"};
  std::string schema_;
};

TEST_F(OdbcServerTest, WrongPasswordFailsWithoutShowingIt) {
  const std::string wrong = "Wrong#" + server_.password;
  OdbcSession session("Oracle");
  session.setServer(server_.server);
  session.setUser(server_.user);
  session.setPassword(wrong);
  Status status = session.connect();
  ASSERT_FALSE(status.ok());
  EXPECT_FALSE(session.connected());
  EXPECT_NE(status.message().find("authentication failed"), std::string::npos)
      << status.message();
  EXPECT_EQ(status.message().find(wrong), std::string::npos) << status.message();
  // Neither the wrong password nor the PWD key may appear; the server's own "authentication
  // failed" text is expected instead.
  EXPECT_EQ(status.message().find("PWD"), std::string::npos) << status.message();

  // A password inside the odbc: connection string is kept out of the message too.
  OdbcSession inlineLogin("Oracle");
  // The login goes straight into the server text, so the masking has to work on the connection
  // string itself, where it must show as PWD=***.
  inlineLogin.setServer(server_.server + "UID=" + server_.user + ";PWD=" + wrong + ";");
  status = inlineLogin.connect();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().find(wrong), std::string::npos) << status.message();
  EXPECT_NE(status.message().find("PWD=***"), std::string::npos) << status.message();

  // The same session connects once the password is right.
  session.setPassword(server_.password);
  // A failed connect leaves the session usable: with the corrected password, the same object
  // connects.
  EXPECT_TRUE(session.connect().ok());
  EXPECT_TRUE(session.connected());
}

TEST_F(OdbcServerTest, ProgramInsertLandsEveryKindOfValueExactly) {
  Run("create table \"T\"(\"A\" text, \"B\" timestamp, \"C\" bytea, \"D\" numeric, "
      "\"E\" timestamptz, \"F\" timestamp);\n");
  session_.clearSql();
  session_.addSqlLine(
      " insert into \"T\"(\"A\",\"B\",\"C\",\"D\",\"E\",\"F\") values "
      "(:p0,:p1,:p2,:p3,:p4,:p5)");

  const std::string longText(3000, 'x');
  // 3000 'x' plus ë (2 bytes) and 北 (3 bytes) is 3005 bytes, and the text is doubled to 6010 bytes
  // in the rows below.
  const std::string longUnicode = longText + "ë北";  // past the long-text threshold in bytes
  struct Row {
    DbValue a, b, c, d, e, f;
  };
  // Values bound typed, as a load binds them: no conversion function on the server.
  const auto stamp = [](const char* text) { return DbValue(DbDateTime{text, false}); };
  // The check orders rows by D: -0.001, 12.5, then 9007199254740993, then NULL last. The third
  // value is 2^53 + 1, which a double cannot hold, so it must land as an integer.
  const Row rows[] = {
      {std::string("Zoë 北京"), stamp("2024-02-29 23:59:58"), DbBytes{{0x00, 0xFF, 0x7A, 0x10}},
       12.5, DbDateTime{"2024-01-02 03:04:05.123456+05:30", true},
       stamp("1999-12-31 00:00:00.000001")},
      {std::string("it's \"quoted\"; :p1"), std::monostate{}, std::monostate{},
       std::int64_t{9007199254740993}, std::monostate{}, std::monostate{}},
      {std::string(""), std::monostate{}, std::monostate{}, std::monostate{},
       DbDateTime{"1970-01-01 00:00:00-08:00", true}, stamp("2000-01-01 12:00:00")},
      {longUnicode + longUnicode, stamp("0001-01-01 00:00:00"), DbBytes{{0xDE, 0xAD, 0xBE, 0xEF}},
       -0.001, std::monostate{}, std::monostate{}},
  };
  for (const Row& row : rows) {
    session_.setParameter("p0", row.a);
    // The leading colon is optional: ":p1" sets the same marker as "p1".
    session_.setParameter(":p1", row.b);
    session_.setParameter("p2", row.c);
    session_.setParameter("p3", row.d);
    session_.setParameter("p4", row.e);
    // The second row leaves p5 as the first row set it; every other row sets it.
    if (&row != &rows[1]) session_.setParameter("p5", row.f);
    Status status = session_.execute();
    ASSERT_TRUE(status.ok()) << status.message();
  }

  // E is shown in UTC, so 03:04:05.123456 at +05:30 becomes 21:34:05.123456 the day before, and
  // midnight at -08:00 becomes 08:00. The empty string comes back as an empty A, not NULL, and the
  // third row's F is the value the first row left in p5.
  const std::vector<std::string> expected = {
      Hex(longUnicode + longUnicode) + "|0001-01-01 00:00:00|deadbeef|-0.001|NULL|NULL",
      Hex("Zoë 北京") +
          "|2024-02-29 23:59:58|00ff7a10|12.5|2024-01-01 21:34:05.123456|1999-12-31 00:00:00.000001",
      Hex("it's \"quoted\"; :p1") + "|NULL|NULL|9007199254740993|NULL|1999-12-31 00:00:00.000001",
      "|NULL|NULL|NULL|1970-01-01 08:00:00.000000|2000-01-01 12:00:00",
  };
  EXPECT_EQ(Query("select encode(convert_to(\"A\", 'UTF8'), 'hex'), \"B\"::text, "
                  "encode(\"C\", 'hex'), \"D\"::text, "
                  "to_char(\"E\" at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS.US'), \"F\"::text "
                  "from " + schema_ + ".\"T\" order by \"D\" nulls last"),
            expected);
}

// BLOB bytes reach a bytea column as they are (zero bytes, an empty value, a
// value past the long-binary bound), by one execute and in a batch.
TEST_F(OdbcServerTest, BytesLandInByteaColumns) {
  Run("create table \"L\"(\"K\" int, \"B\" bytea)");
  session_.clearSql();
  session_.addSqlLine(" insert into \"L\"(\"K\",\"B\") values (:p0,:p1)");
  session_.setInteger("p0", 1);
  session_.setParameter("p1", DbBytes{{0x00, 0xCA, 0xFE, 0x00}});
  Status status = session_.execute();
  ASSERT_TRUE(status.ok()) << status.message();
  std::vector<std::vector<DbValue>> rows = {
      {std::int64_t{2}, DbBytes{}},
      {std::int64_t{3}, DbBytes{std::vector<std::uint8_t>(kLongBinaryBytes + 5, 0xAB)}},
      {std::int64_t{4}, DbValue()}};
  // Row 2's empty value lands with length 0, row 4's DbValue() lands as NULL, and row 3, 5 bytes
  // past kLongBinaryBytes, is expected to read back as length 2005.
  status = session_.executeBatch({"p0", "p1"}, rows);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(Query("select \"K\", coalesce(length(\"B\")::text, 'NULL'), "
                  "substr(encode(\"B\", 'hex'), 1, 8) from " + schema_ + ".\"L\" order by \"K\""),
            (std::vector<std::string>{"1|4|00cafe00", "2|0|", "3|2005|abababab", "4|NULL|NULL"}));
}

// Exact decimals reach numeric columns digit for digit: a 19-digit key, 38
// digits with a point, and NUMBER's extremes in scientific form.
TEST_F(OdbcServerTest, DecimalsLandInNumericColumnsUnchanged) {
  Run("create table \"N\"(\"I\" int, \"K\" numeric(19,0), \"D\" numeric)");
  session_.clearSql();
  session_.addSqlLine(" insert into \"N\"(\"I\",\"K\",\"D\") values (:p0,:p1,:p2)");
  // -1E-130 expands to "-0.", then 129 zeros, then a 1, which is 10 to the power -130.
  const std::string tiny = "-0." + std::string(129, '0') + "1";
  const struct {
    const char* key;
    const char* decimal;
    std::string landed;
  } rows[] = {
      {"9223372036854775807", "12345678901234567890.123456789012345678",
       "12345678901234567890.123456789012345678"},
      {"-1234567890123456789", "-0.0001", "-0.0001"},
      {"987654321098765432", "6.6609081364859131697993E42",
       "6660908136485913169799300000000000000000000"},
      {"0", "-1E-130", tiny},
  };
  std::int64_t i = 0;
  for (const auto& row : rows) {
    session_.setInteger("p0", i++);
    session_.setDecimal("p1", row.key);
    // The E42 value has 23 significant digits with 1 before the point, so it lands as those 23
    // digits followed by 20 zeros, 43 digits in all.
    session_.setDecimal("p2", row.decimal);
    Status status = session_.execute();
    ASSERT_TRUE(status.ok()) << row.decimal << ": " << status.message();
  }
  std::vector<std::string> expected;
  for (const auto& row : rows) expected.push_back(std::string(row.key) + "|" + row.landed);
  EXPECT_EQ(Query("select \"K\"::text, \"D\"::text from " + schema_ + ".\"N\" order by \"I\""),
            expected);
}

TEST_F(OdbcServerTest, FailedInsertIsReportedAndTheNextRowStillGoesIn) {
  Run("create table \"U\"(\"K\" text primary key, \"W\" timestamp)");
  session_.clearSql();
  session_.addSqlLine(" insert into \"U\"(\"K\",\"W\") values (:p0,to_date(:p1,'yyyy-mm-dd HH24:mi:ss'))");
  auto insert = [&](const char* key, const char* when) {
    session_.setString("p0", key);
    session_.setString("p1", when);
    return session_.execute();
  };
  ASSERT_TRUE(insert("k1", "2020-01-01 00:00:00").ok());
  // The duplicate fails with the server's message and leaves k1 at its first date.
  Status duplicate = insert("k1", "2020-01-02 00:00:00");
  EXPECT_FALSE(duplicate.ok());
  EXPECT_NE(duplicate.message().find("duplicate key"), std::string::npos) << duplicate.message();
  // Month 13 fails inside the to_date conversion, again without adding a row.
  Status badDate = insert("k2", "2020-13-45 00:00:00");
  EXPECT_FALSE(badDate.ok());
  EXPECT_NE(badDate.message().find("out of range"), std::string::npos) << badDate.message();
  // A failed insert does not stop later ones: k3 goes in, and only k1 and k3 are read back.
  Status next = insert("k3", "2020-01-03 00:00:00");
  ASSERT_TRUE(next.ok()) << next.message();

  EXPECT_EQ(Query("select \"K\", \"W\"::text from " + schema_ + ".\"U\" order by \"K\""),
            (std::vector<std::string>{"k1|2020-01-01 00:00:00", "k3|2020-01-03 00:00:00"}));
}

TEST_F(OdbcServerTest, ParametersAreFoundByName) {
  Run("create table \"P\"(\"X\" text, \"Y\" text, \"Z\" text)");
  session_.clearSql();
  // Only :a and :c are markers. ':b' is inside quotes, so it stays as literal text in Y.
  session_.addSqlLine("insert into \"P\" values (:a, :a || '!' || ':b', :c)");
  session_.setString(":a", "v");  // :c is never set: NULL
  ASSERT_TRUE(session_.execute().ok());

  // "b" names no marker, so the next execute fails naming :b, and that statement inserts nothing.
  session_.setString("b", "w");
  Status unknown = session_.execute();
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.message().find(":b"), std::string::npos) << unknown.message();

  // clearSql drops the values with the text.
  session_.clearSql();
  // Had the values survived clearSql, a and b would name no marker in this statement, the same
  // condition that failed the execute above.
  session_.addSqlLine("insert into \"P\"(\"X\") values (:c)");
  EXPECT_TRUE(session_.execute().ok());

  EXPECT_EQ(Query("select * from " + schema_ + ".\"P\" order by \"X\" nulls last"),
            (std::vector<std::string>{"v|v!:b|NULL", "NULL|NULL|NULL"}));
}

// A batch of more rows than one parameter array holds, its values of every
// kind, lands exactly; a batch with one refused row leaves none of its rows,
// and the session commits row by row again afterwards.
TEST_F(OdbcServerTest, BatchLandsInArraysAndFailsWhole) {
  Run("create table \"B\"(\"K\" numeric primary key, \"T\" text, \"R\" double precision, "
      "\"W\" timestamp)");
  session_.clearSql();
  session_.addSqlLine(
      " insert into \"B\"(\"K\",\"T\",\"R\",\"W\") values "
      "(:p0,:p1,:p2,:p3)");
  const std::vector<std::string> names = {"p0", "p1", "p2", "p3"};
  std::vector<std::vector<DbValue>> rows;
  // The kinds are mixed within columns. Every 7th key is an integer and the rest are decimals,
  // every 5th text and every 11th real is NULL, so arrays have to end and restart wherever the
  // kind changes.
  for (int k = 0; k < 2500; ++k) {
    DbValue key = k % 7 == 0 ? DbValue(std::int64_t{k}) : DbValue(DbDecimal{std::to_string(k)});
    DbValue text = k % 5 == 0 ? DbValue() : DbValue("row " + std::to_string(k));
    DbValue real = k % 11 == 0 ? DbValue() : DbValue(k + 0.25);
    rows.push_back({key, text, real, DbDateTime{"2020-01-02 03:04:05", false}});
  }
  // A long text, a value of another kind mid-column (an integer in the text
  // column), infinity and an exact decimal beyond a double.
  rows[1200][1] = std::string(5000, 'z');
  rows[1300][1] = std::int64_t{1300};
  rows[1400][2] = -std::numeric_limits<double>::infinity();
  rows[1500][0] = DbDecimal{"12345678901234567890.123456789"};
  Status status = session_.executeBatch(names, rows);
  ASSERT_TRUE(status.ok()) << status.message();
  const std::string table = schema_ + ".\"B\"";
  // Of 2500 texts, the 500 at multiples of 5 are NULL, but rows 1200 and 1300 get values, giving
  // 2002. The 228 multiples of 11 leave 2272 reals, and 1400 is not one of those multiples.
  EXPECT_EQ(Query("select count(*), count(\"T\"), count(\"R\"), max(length(\"T\")), "
                  "min(\"W\")::text, max(\"W\")::text from " + table),
            std::vector<std::string>{
                "2500|2002|2272|5000|2020-01-02 03:04:05|2020-01-02 03:04:05"});
  // Key 7 is an integer and 1299 a decimal. Row 1300 carries its integer as text. Row 1400's text
  // is NULL (a multiple of 5) beside -Infinity. Row 1500's key is the long decimal, the only key
  // above 10000.
  EXPECT_EQ(Query("select \"K\", \"T\", \"R\"::text from " + table +
                  " where \"K\" in (7, 1299.0, 1300, 1400) or \"K\" > 10000 order by \"K\""),
            (std::vector<std::string>{"7|row 7|7.25", "1299|row 1299|1299.25",
                                      "1300|1300|1300.25", "1400|NULL|-Infinity",
                                      "12345678901234567890.123456789|NULL|1500.25"}));

  // Keys 3000…3999, with 3500 taken twice: the whole batch is refused.
  rows.clear();
  for (int k = 3000; k < 4000; ++k) rows.push_back({DbDecimal{std::to_string(k)}});
  // This gives 1001 rows: keys 3000 to 3999, then 3500 again at the end.
  rows.push_back({DbDecimal{"3500"}});
  status = session_.executeBatch({"p0"}, rows);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("duplicate key"), std::string::npos) << status.message();
  // The same with the second 3500 inside a run of many rows.
  std::rotate(rows.rbegin(), rows.rbegin() + 1, rows.rend());
  // Rotating the reversed range by one moves the last row to the front. The batch now opens with
  // 3500, and its duplicate comes 501 rows later.
  status = session_.executeBatch({"p0"}, rows);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("duplicate key"), std::string::npos) << status.message();
  // With p9, which names no marker in the statement, the batch is refused as well.
  EXPECT_FALSE(session_.executeBatch({"p0", "p9"}, rows).ok());
  // None of the refused batches left a row behind, so the count is still 2500.
  EXPECT_EQ(Query("select count(*) from " + table), std::vector<std::string>{"2500"});

  session_.setDecimal("p0", "5000");
  // After the failed batches, a single execute again commits its row on its own, raising the count
  // to 2501.
  ASSERT_TRUE(session_.execute().ok());
  EXPECT_EQ(Query("select count(*) from " + table), std::vector<std::string>{"2501"});
}

}  // namespace
}  // namespace kestrel

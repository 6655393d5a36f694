// The script-form CREATE TABLE rewritten for SQLite: only types SQLite's grammar rejects change.
#include "db/sqlite_create_table.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Only types that have words after their closing parenthesis are wrapped whole in double quotes.
// Every other type passes through unchanged, blanks included. The first column is named "A,)", so
// the rewrite has to step over quoted names instead of splitting at their comma or parenthesis.
// The second column checks that the text after the quoted type is left intact.
TEST(SqliteCreateTable, QuotesTypesWithWordsAfterTheirParenthesis) {
  struct Case {
    const char* type;
    const char* sqlite;
  };
  const Case cases[] = {
      {" NUMBER(4,0)", " NUMBER(4,0)"},
      {" NUMBER", " NUMBER"},
      {" VARCHAR2(10 ) ", " VARCHAR2(10 ) "},
      {" NVARCHAR2(5)", " NVARCHAR2(5)"},
      {" NCHAR VARYING(5)", " NCHAR VARYING(5)"},
      {" RAW(16)", " RAW(16)"},
      {" LONG RAW", " LONG RAW"},
      {" BINARY_DOUBLE", " BINARY_DOUBLE"},
      {" TIMESTAMP(6)", " TIMESTAMP(6)"},
      {" TIMESTAMP(6) WITH TIME ZONE", " \"TIMESTAMP(6) WITH TIME ZONE\""},
      {" TIMESTAMP(9) WITH LOCAL TIME ZONE", " \"TIMESTAMP(9) WITH LOCAL TIME ZONE\""},
      {" TIME(3) WITH TIME ZONE", " \"TIME(3) WITH TIME ZONE\""},
      {" INTERVAL YEAR(2) TO MONTH", " \"INTERVAL YEAR(2) TO MONTH\""},
      {" INTERVAL DAY(2) TO SECOND(6)", " \"INTERVAL DAY(2) TO SECOND(6)\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(SqliteCreateTable(std::string("CREATE TABLE \"T\" (\"A,)\"") + c.type +
                                ", \"B\" NUMBER(2,1))"),
              std::string("CREATE TABLE \"T\" (\"A,)\"") + c.sqlite + ", \"B\" NUMBER(2,1))");
  }
}

// Any text that is not a whole CREATE TABLE comes back byte for byte. That includes an
// unterminated quoted name and empty text.
TEST(SqliteCreateTable, LeavesOtherStatementsAlone) {
  for (const char* sql : {"insert into T(A) values (:p0)", "CREATE TABLE \"T", "", "select 1"}) {
    EXPECT_EQ(SqliteCreateTable(sql), sql);
  }
}

}  // namespace
}  // namespace kestrel

// The PostgreSQL test server (scripts/test-postgres.sh) as tests reach it: its
// connection from the environment, a throwaway schema holding Oracle's
// conversion functions, and plain ODBC reads to check what landed.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/status.h"
#include "db/database_session.h"
#include "db/odbc_session.h"

namespace kestrel::test_util {

// The server as the session takes it: "odbc:" + KESTREL_TEST_ODBC, with
// KESTREL_TEST_ODBC_USER and KESTREL_TEST_ODBC_PASSWORD. None when
// KESTREL_TEST_ODBC is unset (tests then skip).
struct PostgresTestServer {
  std::string server;
  std::string user;
  std::string password;
};

inline std::optional<PostgresTestServer> PostgresTestServerFromEnvironment() {
  const char* odbc = std::getenv("KESTREL_TEST_ODBC");
  if (odbc == nullptr || *odbc == '\0') return std::nullopt;
  const char* user = std::getenv("KESTREL_TEST_ODBC_USER");
  const char* password = std::getenv("KESTREL_TEST_ODBC_PASSWORD");
  return PostgresTestServer{std::string(kOdbcServerPrefix) + odbc, user ? user : "",
                            password ? password : ""};
}

inline constexpr const char* kNoPostgresServer =
    "KESTREL_TEST_ODBC is not set: no PostgreSQL test server (scripts/test.sh starts one)";

inline Status ExecuteSql(DatabaseSession& session, const std::string& sql) {
  session.close();
  session.clearSql();
  session.addSqlLine(sql);
  return session.execute();
}

// Creates a schema kt_<random> and puts it first on the session's search
// path. It holds no function of Oracle's: every value is bound typed, so a
// load needs none on the server. Gives the schema's name.
inline Result<std::string> CreatePostgresTestSchema(DatabaseSession& session) {
  std::random_device random;
  const std::string schema =
      "kt_" + std::to_string(random()) + "_" + std::to_string(random() % 100000);
  const std::string statements[] = {
      "CREATE SCHEMA " + schema,
      "SET search_path TO " + schema + ", pg_catalog",
      // Oracle's interval texts carry one sign for every field ("-1 02:03:04"
      // is minus one day and two hours…), as the SQL standard reads them.
      "SET IntervalStyle TO sql_standard",
  };
  for (const std::string& sql : statements) {
    if (Status status = ExecuteSql(session, sql); !status.ok()) return status;
  }
  return schema;
}

inline Status DropPostgresTestSchema(DatabaseSession& session, const std::string& schema) {
  return ExecuteSql(session, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
}

// Runs a query on a connection of its own (plain ODBC, not the session under
// test) and gives each row as its columns' texts joined by "|", NULL as "NULL".
inline Result<std::vector<std::string>> PostgresQueryRows(const PostgresTestServer& target,
                                                          const std::string& sql) {
  Result<std::string> connection = OdbcConnectionString(target.server, "", target.user,
                                                        target.password);
  if (!connection.ok()) return connection.status();
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  auto fail = [&](const char* what, SQLSMALLINT type, SQLHANDLE handle) {
    std::string message = what;
    SQLCHAR state[6], text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle != nullptr && SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text,
                                                         sizeof(text), &length))) {
      message += std::string(": ") + reinterpret_cast<const char*>(text);
    }
    if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (dbc != SQL_NULL_HDBC) {
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    return Status(StatusCode::kInvalidArgument, message);
  };
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr,
                                      reinterpret_cast<SQLCHAR*>(connection.value().data()),
                                      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
    return fail("cannot connect", SQL_HANDLE_DBC, dbc);
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  std::string query = sql;
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
    return fail("query failed", SQL_HANDLE_STMT, stmt);
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  std::vector<std::string> rows;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    std::string row;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      if (c > 1) row += "|";
      std::string value;
      char buffer[4096];
      SQLLEN indicator = 0;
      SQLRETURN rc;
      while (SQL_SUCCEEDED(rc = SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof(buffer),
                                           &indicator))) {
        if (indicator == SQL_NULL_DATA) {
          value = "NULL";
          break;
        }
        const bool whole = indicator != SQL_NO_TOTAL && indicator < SQLLEN(sizeof(buffer));
        value += whole ? std::string(buffer, static_cast<std::size_t>(indicator))
                       : std::string(buffer);
        if (rc == SQL_SUCCESS) break;
      }
      row += value;
    }
    rows.push_back(row);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return rows;
}

}  // namespace kestrel::test_util

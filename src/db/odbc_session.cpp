// The ODBC session: one connection through unixODBC with autocommit on (off
// only while a batch runs), one prepared statement kept for as long as its SQL
// text stays the same.
#include "db/odbc_session.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "db/odbc_parameter_arrays.h"
#include "db/quoted_identifier.h"

namespace kestrel {
namespace {

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// A batch goes to the driver in parameter arrays of at most this many rows and
// bytes: enough to keep the round trips few, little enough to hold in memory
// beside the page being inserted.
constexpr std::size_t kArrayRows = 1000;
constexpr std::size_t kArrayBytes = 16u << 20;
// Rows per multi-row INSERT, and the most "?" markers one statement may have
// (the server's protocol counts parameters in 16 bits).
constexpr std::size_t kValuesRows = 250;
constexpr std::size_t kMaxMarkers = 32767;

// The statement without the trailing line breaks, blanks and ';' that the SQL
// text carries: drivers take one statement without a terminator.
std::string_view StatementText(std::string_view sql) {
  std::size_t end = sql.find_last_not_of(" \t\r\n;");
  return end == std::string_view::npos ? std::string_view() : sql.substr(0, end + 1);
}

}  // namespace

struct OdbcSession::Handles {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;  // prepared, or null
  std::vector<std::string> names;       // parameter names of the prepared statement, by position

  // What each "?" is bound to; kept here so the buffers live until SQLExecute
  // returns. Texts are bound straight from the parameter values.
  struct Slot {
    SQLLEN indicator = 0;
    SQLBIGINT integer = 0;
    SQLDOUBLE real = 0;
  };
  std::vector<Slot> slots;

  // Whether the server takes many rows in one INSERT … VALUES statement and
  // is better served so (see connect).
  bool multiRowServer = false;
  // The prepared statement with its row of values written multiRowCount
  // times, made on first use; refused when its text has no such form or the
  // driver would not prepare it.
  SQLHSTMT multiRow = SQL_NULL_HSTMT;
  std::size_t multiRowCount = 0;
  bool multiRowRefused = false;

  void freeStatement() {
    if (statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement);
    statement = SQL_NULL_HSTMT;
    names.clear();
    slots.clear();
    if (multiRow != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, multiRow);
    multiRow = SQL_NULL_HSTMT;
    multiRowCount = 0;
    multiRowRefused = false;
  }
};

OdbcSession::OdbcSession(std::string oracleDriver)
    : oracleDriver_(std::move(oracleDriver)), handles_(std::make_unique<Handles>()) {}

OdbcSession::~OdbcSession() { disconnect(); }

bool OdbcSession::connected() const { return handles_->connection != SQL_NULL_HDBC; }

Status OdbcSession::odbcError(std::string_view what, short handleType, void* handle) const {
  std::string message(what);
  SQLCHAR state[SQL_SQLSTATE_SIZE + 1];
  SQLCHAR text[SQL_MAX_MESSAGE_LENGTH];
  SQLINTEGER nativeError = 0;
  SQLSMALLINT textLength = 0;
  bool any = false;
  for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &nativeError, text,
                                 sizeof(text), &textLength);
    if (!Succeeded(rc)) break;
    message += any ? "; " : ": ";
    message += "[" + std::string(reinterpret_cast<const char*>(state)) + "] ";
    message += reinterpret_cast<const char*>(text);
    any = true;
  }
  if (!any) message += ": no diagnostics from the driver";
  std::vector<std::string> secrets;
  ServerTextForMessages(server_, &secrets);
  secrets.push_back(password_);
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + 3)) {
      message.replace(at, secret.size(), "***");
    }
  }
  return Status(StatusCode::kInvalidArgument, message);
}

void OdbcSession::disconnect() {
  close();
  if (handles_->connection != SQL_NULL_HDBC) {
    SQLDisconnect(handles_->connection);
    SQLFreeHandle(SQL_HANDLE_DBC, handles_->connection);
    handles_->connection = SQL_NULL_HDBC;
    handles_->multiRowServer = false;
  }
  if (handles_->environment != SQL_NULL_HENV) {
    SQLFreeHandle(SQL_HANDLE_ENV, handles_->environment);
    handles_->environment = SQL_NULL_HENV;
  }
}

Status OdbcSession::connect() {
  disconnect();
  Result<std::string> connectionString =
      OdbcConnectionString(server_, oracleDriver_, user_, password_);
  if (!connectionString.ok()) return connectionString.status();

  Handles& h = *handles_;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.environment))) {
    h.environment = SQL_NULL_HENV;
    return Status(StatusCode::kOpenFailed, "cannot start ODBC: no environment handle");
  }
  if (!Succeeded(SQLSetEnvAttr(h.environment, SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    Status status = odbcError("cannot start ODBC 3", SQL_HANDLE_ENV, h.environment);
    disconnect();
    return status;
  }
  SQLHDBC connection = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, h.environment, &connection))) {
    Status status = odbcError("cannot start ODBC", SQL_HANDLE_ENV, h.environment);
    disconnect();
    return status;
  }
  // The server text, not the connection string, names the server in messages,
  // and without any password it holds.
  std::vector<std::string> secrets;
  const std::string failure = "cannot connect to " + ServerTextForMessages(server_, &secrets);
  SQLRETURN rc = SQLDriverConnect(
      connection, nullptr, reinterpret_cast<SQLCHAR*>(connectionString.value().data()),
      static_cast<SQLSMALLINT>(connectionString.value().size()), nullptr, 0, nullptr,
      SQL_DRIVER_NOPROMPT);
  if (!Succeeded(rc)) {
    Status status = odbcError(failure, SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    disconnect();
    return Status(StatusCode::kOpenFailed, status.message());
  }
  // Every statement commits as it executes; a batch turns autocommit off for
  // its one transaction and on again.
  rc = SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
  if (!Succeeded(rc)) {
    Status status = odbcError(failure + ": cannot turn autocommit on", SQL_HANDLE_DBC, connection);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    disconnect();
    return Status(StatusCode::kOpenFailed, status.message());
  }
  h.connection = connection;
  // PostgreSQL's driver sends the rows of a parameter array as statements of
  // their own with the values written in, each parsed and planned anew by the
  // server; a prepared INSERT carrying many rows is parsed once and its plan
  // kept, several times faster.
  SQLCHAR dbms[64] = {};
  SQLSMALLINT dbmsLength = 0;
  h.multiRowServer = Succeeded(SQLGetInfo(connection, SQL_DBMS_NAME, dbms, sizeof dbms,
                                          &dbmsLength)) &&
                     std::string_view(reinterpret_cast<const char*>(dbms)) == "PostgreSQL";
  return Status::Ok();
}

void OdbcSession::close() { handles_->freeStatement(); }

void OdbcSession::clearSql() {
  close();
  sql_.clear();
  parameters_.clear();
}

void OdbcSession::addSqlLine(std::string_view line) {
  close();
  sql_ += line;
  sql_ += '\n';
}

void OdbcSession::setParameter(std::string_view name, DbValue value) {
  if (name.starts_with(':')) name.remove_prefix(1);
  parameters_.insert_or_assign(std::string(name), std::move(value));
}

Status OdbcSession::prepare() {
  Handles& h = *handles_;
  std::string sql = OdbcPlaceholders(StatementText(sql_), &h.names);
  if (sql.empty()) {
    h.names.clear();
    return Status(StatusCode::kInvalidArgument, "the SQL text holds no statement");
  }
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h.connection, &h.statement))) {
    h.statement = SQL_NULL_HSTMT;
    Status status = odbcError("cannot make a statement", SQL_HANDLE_DBC, h.connection);
    h.freeStatement();
    return status;
  }
  if (!Succeeded(SQLPrepare(h.statement, reinterpret_cast<SQLCHAR*>(sql.data()),
                            static_cast<SQLINTEGER>(sql.size())))) {
    Status status = odbcError("cannot prepare the statement", SQL_HANDLE_STMT, h.statement);
    h.freeStatement();
    return status;
  }
  h.slots.assign(h.names.size(), Handles::Slot{});
  return Status::Ok();
}

Status OdbcSession::bindParameters() {
  Handles& h = *handles_;
  for (const auto& entry : parameters_) {
    bool used = false;
    for (const std::string& name : h.names) used = used || name == entry.first;
    if (!used) {
      return Status(StatusCode::kInvalidArgument, "the statement has no parameter :" + entry.first);
    }
  }
  static const DbValue kNull;
  for (std::size_t i = 0; i < h.names.size(); ++i) {
    auto found = parameters_.find(h.names[i]);
    const DbValue& value = found == parameters_.end() ? kNull : found->second;
    Handles::Slot& slot = h.slots[i];
    const auto position = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    if (const auto* text = std::get_if<std::string>(&value)) {
      // UTF-8 bytes with their byte length: no terminator needed, NULs kept.
      slot.indicator = static_cast<SQLLEN>(text->size());
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_CHAR,
                            text->size() > kLongTextBytes ? SQL_LONGVARCHAR : SQL_VARCHAR,
                            text->empty() ? 1 : text->size(), 0,
                            const_cast<char*>(text->data()), slot.indicator, &slot.indicator);
    } else if (const auto* real = std::get_if<double>(&value)) {
      slot.real = *real;
      slot.indicator = 0;
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15,
                            0, &slot.real, 0, &slot.indicator);
    } else if (const auto* decimal = std::get_if<DbDecimal>(&value)) {
      // The text itself, typed as a numeric of its own precision and scale, so
      // the driver and server convert it without passing through a double.
      const DecimalShape shape = ShapeOfDecimal(decimal->text);
      slot.indicator = static_cast<SQLLEN>(decimal->text.size());
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC,
                            shape.precision, shape.scale, const_cast<char*>(decimal->text.data()),
                            slot.indicator, &slot.indicator);
    } else if (const auto* dateTime = std::get_if<DbDateTime>(&value)) {
      // ISO text the driver converts to its timestamp type; ODBC has no zoned
      // timestamp, so a zoned one goes as text the server reads.
      slot.indicator = static_cast<SQLLEN>(dateTime->text.size());
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_CHAR,
                            dateTime->withZone ? SQL_VARCHAR : SQL_TYPE_TIMESTAMP,
                            std::max<SQLULEN>(19, dateTime->text.size()),
                            dateTime->withZone ? 0 : 9, const_cast<char*>(dateTime->text.data()),
                            slot.indicator, &slot.indicator);
    } else if (const auto* binary = std::get_if<DbBytes>(&value)) {
      slot.indicator = static_cast<SQLLEN>(binary->bytes.size());
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_BINARY,
                            BinarySqlType(binary->bytes.size()),
                            binary->bytes.empty() ? 1 : binary->bytes.size(), 0,
                            const_cast<std::uint8_t*>(binary->bytes.data()), slot.indicator,
                            &slot.indicator);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      slot.integer = *integer;
      slot.indicator = 0;
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19,
                            0, &slot.integer, 0, &slot.indicator);
    } else {
      slot.indicator = SQL_NULL_DATA;
      rc = SQLBindParameter(h.statement, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                            nullptr, 0, &slot.indicator);
    }
    if (!Succeeded(rc)) {
      return odbcError("cannot bind parameter :" + h.names[i], SQL_HANDLE_STMT, h.statement);
    }
  }
  return Status::Ok();
}

Status OdbcSession::execute() {
  if (!connected()) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  Handles& h = *handles_;
  if (h.statement == SQL_NULL_HSTMT) {
    if (Status status = prepare(); !status.ok()) return status;
  }
  if (Status status = bindParameters(); !status.ok()) return status;
  SQLRETURN rc = SQLExecute(h.statement);
  if (!Succeeded(rc) && rc != SQL_NO_DATA) {
    Status status = odbcError("the statement failed", SQL_HANDLE_STMT, h.statement);
    SQLFreeStmt(h.statement, SQL_CLOSE);
    return status;
  }
  // Rows a statement returns are passed over; closing the cursor readies the
  // prepared statement for the next execute.
  SQLSMALLINT columns = 0;
  if (Succeeded(SQLNumResultCols(h.statement, &columns)) && columns > 0) {
    SQLFreeStmt(h.statement, SQL_CLOSE);
  }
  return Status::Ok();
}

Status OdbcSession::setAutocommit(bool on) {
  const SQLRETURN rc = SQLSetConnectAttr(
      handles_->connection, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
  if (Succeeded(rc)) return Status::Ok();
  return odbcError(on ? "cannot turn autocommit on" : "cannot turn autocommit off", SQL_HANDLE_DBC,
                   handles_->connection);
}

Status OdbcSession::executeArrays(const std::vector<int>& valueColumn,
                                  const std::vector<std::vector<DbValue>>& rows) {
  Handles& h = *handles_;
  SQLHSTMT statement = h.statement;
  std::vector<OdbcParameterArray> arrays;
  std::vector<SQLUSMALLINT> rowStatus;
  SQLULEN processed = 0;
  // The statement goes back to one parameter set bound by bindParameters,
  // whatever happened, before the arrays and status words go away.
  struct SingleRowAgain {
    SQLHSTMT statement;
    ~SingleRowAgain() {
      SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
      SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
      SQLFreeStmt(statement, SQL_RESET_PARAMS);
    }
  } singleRowAgain{statement};

  if (!Succeeded(SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE,
                                reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0))) {
    return odbcError("cannot bind parameters by column", SQL_HANDLE_STMT, statement);
  }
  std::size_t arrayRows = kArrayRows;
  std::size_t valuesRows = 0;
  if (h.multiRowServer && !h.multiRowRefused && !h.names.empty()) {
    valuesRows = std::min(kValuesRows, kMaxMarkers / h.names.size());
  }
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t count = FillOdbcParameterArrays(rows, first, valuesRows > 1 ? valuesRows : arrayRows,
                                                kArrayBytes, valueColumn, &arrays);
    if (valuesRows > 1 && count == valuesRows) {
      if (prepareMultiRow(valuesRows)) {
        if (Status status = executeMultiRow(arrays, count); !status.ok()) return status;
        first += count;
        continue;
      }
      valuesRows = 0;
    }
    // The rows left over after the multi-row statements, or every row: arrays.
    if (count > arrayRows) {
      count = FillOdbcParameterArrays(rows, first, arrayRows, kArrayBytes, valueColumn, &arrays);
    }
    if (!Succeeded(SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE,
                                  reinterpret_cast<SQLPOINTER>(count), 0))) {
      // A driver without parameter arrays: one row per execute, still in the
      // one transaction.
      if (count == 1) {
        return odbcError("cannot set the parameter set size", SQL_HANDLE_STMT, statement);
      }
      arrayRows = 1;
      continue;
    }
    rowStatus.assign(count, SQL_PARAM_UNUSED);
    processed = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, rowStatus.data(), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    for (std::size_t m = 0; m < arrays.size(); ++m) {
      OdbcParameterArray& array = arrays[m];
      const SQLRETURN rc = SQLBindParameter(
          statement, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, array.cType, array.sqlType,
          array.columnSize, array.decimalDigits, array.buffer.data(), array.elementBytes,
          array.indicators.data());
      if (!Succeeded(rc)) {
        return odbcError("cannot bind parameter :" + h.names[m], SQL_HANDLE_STMT, statement);
      }
    }
    const SQLRETURN rc = SQLExecute(statement);
    bool failed = !Succeeded(rc) && rc != SQL_NO_DATA;
    if (processed != count) failed = true;
    for (SQLUSMALLINT status : rowStatus) {
      if (status == SQL_PARAM_ERROR || status == SQL_PARAM_UNUSED) failed = true;
    }
    if (failed) {
      Status status = odbcError("the statement failed", SQL_HANDLE_STMT, statement);
      SQLFreeStmt(statement, SQL_CLOSE);
      return status;
    }
    SQLSMALLINT columns = 0;
    if (Succeeded(SQLNumResultCols(statement, &columns)) && columns > 0) {
      SQLFreeStmt(statement, SQL_CLOSE);
    }
    first += count;
  }
  return Status::Ok();
}

bool OdbcSession::prepareMultiRow(std::size_t rows) {
  Handles& h = *handles_;
  if (h.multiRowRefused) return false;
  if (h.multiRow != SQL_NULL_HSTMT && h.multiRowCount == rows) return true;
  if (h.multiRow != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h.multiRow);
  h.multiRow = SQL_NULL_HSTMT;
  std::vector<std::string> names;
  std::optional<std::string> sql =
      RepeatValuesRow(OdbcPlaceholders(StatementText(sql_), &names), rows);
  if (sql && Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h.connection, &h.multiRow))) {
    if (Succeeded(SQLPrepare(h.multiRow, reinterpret_cast<SQLCHAR*>(sql->data()),
                             static_cast<SQLINTEGER>(sql->size())))) {
      h.multiRowCount = rows;
      return true;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h.multiRow);
  }
  h.multiRow = SQL_NULL_HSTMT;
  h.multiRowRefused = true;
  return false;
}

Status OdbcSession::executeMultiRow(std::vector<OdbcParameterArray>& arrays, std::size_t rows) {
  Handles& h = *handles_;
  SQLHSTMT statement = h.multiRow;
  const std::size_t markers = arrays.size();
  // Marker m of row k is element k of marker m's array.
  for (std::size_t k = 0; k < rows; ++k) {
    for (std::size_t m = 0; m < markers; ++m) {
      OdbcParameterArray& array = arrays[m];
      const SQLRETURN rc = SQLBindParameter(
          statement, static_cast<SQLUSMALLINT>(k * markers + m + 1), SQL_PARAM_INPUT, array.cType,
          array.sqlType, array.columnSize, array.decimalDigits,
          array.buffer.data() + k * static_cast<std::size_t>(array.elementBytes),
          array.elementBytes, &array.indicators[k]);
      if (!Succeeded(rc)) {
        Status status =
            odbcError("cannot bind parameter :" + h.names[m], SQL_HANDLE_STMT, statement);
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
        return status;
      }
    }
  }
  const SQLRETURN rc = SQLExecute(statement);
  Status status = Status::Ok();
  if (!Succeeded(rc) && rc != SQL_NO_DATA) {
    status = odbcError("the statement failed", SQL_HANDLE_STMT, statement);
  }
  SQLFreeStmt(statement, SQL_CLOSE);
  SQLFreeStmt(statement, SQL_RESET_PARAMS);  // nothing left pointing into the arrays
  return status;
}

Status OdbcSession::executeBatch(const std::vector<std::string>& names,
                                 const std::vector<std::vector<DbValue>>& rows) {
  if (!connected()) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  Handles& h = *handles_;
  if (h.statement == SQL_NULL_HSTMT) {
    if (Status status = prepare(); !status.ok()) return status;
  }
  // Each "?" marker takes its value from the batch's column of the same name.
  std::vector<int> valueColumn(h.names.size(), -1);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string_view name =
        std::string_view(names[k]).substr(names[k].starts_with(':') ? 1 : 0);
    bool used = false;
    for (std::size_t m = 0; m < h.names.size(); ++m) {
      if (h.names[m] == name) {
        valueColumn[m] = static_cast<int>(k);
        used = true;
      }
    }
    if (!used) {
      return Status(StatusCode::kInvalidArgument,
                    "the statement has no parameter :" + std::string(name));
    }
  }
  if (rows.empty()) return Status::Ok();
  if (Status status = setAutocommit(false); !status.ok()) return status;
  Status status = executeArrays(valueColumn, rows);
  if (status.ok() && !Succeeded(SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_COMMIT))) {
    status = odbcError("cannot commit the batch", SQL_HANDLE_DBC, h.connection);
  }
  if (!status.ok()) SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_ROLLBACK);
  // Back to one commit per statement; should the driver refuse, the session
  // is not left in a transaction nobody commits.
  if (Status autocommit = setAutocommit(true); !autocommit.ok()) {
    SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_ROLLBACK);
    if (status.ok()) status = autocommit;
  }
  return status;
}

namespace {

// The SQLSTATE of a handle's first diagnostic record, or "" when it has none.
std::string FirstSqlState(SQLSMALLINT handleType, SQLHANDLE handle) {
  SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
  SQLINTEGER nativeError = 0;
  SQLSMALLINT textLength = 0;
  SQLCHAR text[8];
  const SQLRETURN rc =
      SQLGetDiagRec(handleType, handle, 1, state, &nativeError, text, sizeof(text), &textLength);
  return Succeeded(rc) ? std::string(reinterpret_cast<const char*>(state)) : std::string();
}

// A statement handle of its own, freed when it goes out of scope.
struct OwnStatement {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  ~OwnStatement() {
    if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

}  // namespace

Result<std::optional<std::int64_t>> OdbcSession::tableRows(std::string_view quotedTable) {
  if (!connected()) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  if (!UnquoteIdentifier(quotedTable)) {
    return Status(StatusCode::kInvalidArgument,
                  "'" + std::string(quotedTable) + "' is not a quoted table name");
  }
  OwnStatement statement;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handles_->connection, &statement.handle))) {
    statement.handle = SQL_NULL_HSTMT;
    return odbcError("cannot make a statement", SQL_HANDLE_DBC, handles_->connection);
  }
  std::string sql = "SELECT COUNT(*) FROM " + std::string(quotedTable);
  if (!Succeeded(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                               static_cast<SQLINTEGER>(sql.size())))) {
    const std::string state = FirstSqlState(SQL_HANDLE_STMT, statement.handle);
    if (state == "42S02" || state == "42P01") return std::optional<std::int64_t>();
    return odbcError("cannot count the rows of " + std::string(quotedTable), SQL_HANDLE_STMT,
                     statement.handle);
  }
  SQLBIGINT rows = 0;
  SQLLEN indicator = 0;
  if (!Succeeded(SQLFetch(statement.handle)) ||
      !Succeeded(SQLGetData(statement.handle, 1, SQL_C_SBIGINT, &rows, 0, &indicator)) ||
      indicator == SQL_NULL_DATA) {
    return odbcError("cannot count the rows of " + std::string(quotedTable), SQL_HANDLE_STMT,
                     statement.handle);
  }
  return std::optional<std::int64_t>(static_cast<std::int64_t>(rows));
}

Status OdbcSession::executeTransaction(const std::vector<std::string>& statements) {
  if (!connected()) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  Handles& h = *handles_;
  if (Status status = setAutocommit(false); !status.ok()) return status;
  Status status = Status::Ok();
  for (const std::string& text : statements) {
    OwnStatement statement;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h.connection, &statement.handle))) {
      statement.handle = SQL_NULL_HSTMT;
      status = odbcError("cannot make a statement", SQL_HANDLE_DBC, h.connection);
      break;
    }
    std::string sql(StatementText(text));
    const SQLRETURN rc = SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                                       static_cast<SQLINTEGER>(sql.size()));
    // SQL_NO_DATA: a DELETE of a table already empty.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
      status = odbcError("the statement failed", SQL_HANDLE_STMT, statement.handle);
      break;
    }
  }
  if (status.ok() && !Succeeded(SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_COMMIT))) {
    status = odbcError("cannot commit the transaction", SQL_HANDLE_DBC, h.connection);
  }
  if (!status.ok()) SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_ROLLBACK);
  if (Status autocommit = setAutocommit(true); !autocommit.ok()) {
    SQLEndTran(SQL_HANDLE_DBC, h.connection, SQL_ROLLBACK);
    if (status.ok()) status = autocommit;
  }
  return status;
}

}  // namespace kestrel

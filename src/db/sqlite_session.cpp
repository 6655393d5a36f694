// The SQLite session: connection, Oracle functions, statements with named parameters.
#include "db/sqlite_session.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <optional>

#include "common/integer_text.h"
#include "db/oracle_conversions.h"
#include "db/quoted_identifier.h"
#include "db/sqlite_create_table.h"

namespace kestrel {
namespace {

std::string_view ArgText(sqlite3_value* value) {
  const unsigned char* text = sqlite3_value_text(value);
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text),
                                            static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// to_date(text, mask), to_timestamp(text, mask), to_timestamp_tz(text, mask):
// ISO date-time text; NULL for a NULL or empty text (Oracle's empty string is
// NULL), an SQL error for a text the mask does not fit. The mask, the same
// text for every row of a statement, is read once and kept with the statement.
void DateTimeFunction(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || ArgText(args[0]).empty()) {
    return sqlite3_result_null(context);
  }
  const auto* kept = static_cast<const OracleDateMask*>(sqlite3_get_auxdata(context, 1));
  std::optional<OracleDateMask> parsed;
  if (kept == nullptr) {
    Result<OracleDateMask> mask = OracleDateMask::Parse(ArgText(args[1]));
    if (!mask.ok()) return sqlite3_result_error(context, mask.status().message().c_str(), -1);
    parsed = std::move(mask.value());
  }
  Result<std::string> iso = (kept != nullptr ? *kept : *parsed).toIso(ArgText(args[0]));
  if (!iso.ok()) {
    sqlite3_result_error(context, iso.status().message().c_str(), -1);
  } else {
    sqlite3_result_text(context, iso.value().data(), static_cast<int>(iso.value().size()),
                        SQLITE_TRANSIENT);
  }
  // Handed over last: SQLite may drop it at once when the mask is no constant.
  if (parsed) {
    sqlite3_set_auxdata(context, 1, new OracleDateMask(std::move(*parsed)),
                        [](void* mask) { delete static_cast<OracleDateMask*>(mask); });
  }
}

// hextoraw(text): a blob; NULL for a NULL or empty text (Oracle's empty RAW is NULL).
void HexToRawFunction(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  Result<std::string> bytes = OracleHexToRaw(ArgText(args[0]));
  if (!bytes.ok()) return sqlite3_result_error(context, bytes.status().message().c_str(), -1);
  if (bytes.value().empty()) return sqlite3_result_null(context);
  sqlite3_result_blob(context, bytes.value().data(), static_cast<int>(bytes.value().size()),
                      SQLITE_TRANSIENT);
}

int RegisterOracleFunctions(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  for (const char* name : {"to_date", "to_timestamp", "to_timestamp_tz"}) {
    int rc = sqlite3_create_function(db, name, 2, kFlags, nullptr, DateTimeFunction, nullptr,
                                     nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return sqlite3_create_function(db, "hextoraw", 1, kFlags, nullptr, HexToRawFunction, nullptr,
                                 nullptr);
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

// SQLite keeps a number as a 64-bit integer or a double: a whole number that
// fits 64 bits binds as the integer (every digit kept), any other decimal as
// the nearest double, text that is no number as the text itself.
int BindDecimal(sqlite3_stmt* statement, int index, const std::string& text) {
  if (const std::optional<std::int64_t> integer = ParseDecimal<std::int64_t>(text)) {
    return sqlite3_bind_int64(statement, index, *integer);
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  double real = 0;
  if (auto [ptr, error] = std::from_chars(begin, end, real);
      ptr == end && (error == std::errc() || error == std::errc::result_out_of_range)) {
    // Beyond a double's range (NUMBER's never is): strtod's zero or infinity.
    if (error == std::errc::result_out_of_range) real = std::strtod(text.c_str(), nullptr);
    return sqlite3_bind_double(statement, index, real);
  }
  return sqlite3_bind_text(statement, index, begin, static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

// copyText: SQLite keeps its own copy of a text or blob (SQLITE_TRANSIENT);
// without it the value must outlive the statement's next step (SQLITE_STATIC).
int BindValue(sqlite3_stmt* statement, int index, const DbValue& value, bool copyText = true) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                             copyText ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }
  if (const auto* real = std::get_if<double>(&value)) {
    return sqlite3_bind_double(statement, index, *real);
  }
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return sqlite3_bind_int64(statement, index, *integer);
  }
  if (const auto* decimal = std::get_if<DbDecimal>(&value)) {
    return BindDecimal(statement, index, decimal->text);
  }
  if (const auto* dateTime = std::get_if<DbDateTime>(&value)) {
    return sqlite3_bind_text(statement, index, dateTime->text.data(),
                             static_cast<int>(dateTime->text.size()),
                             copyText ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }
  if (const auto* binary = std::get_if<DbBytes>(&value)) {
    // An empty blob stays a value (a NULL data pointer would bind NULL).
    if (binary->bytes.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
    return sqlite3_bind_blob(statement, index, binary->bytes.data(),
                             static_cast<int>(binary->bytes.size()),
                             copyText ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }
  return sqlite3_bind_null(statement, index);
}

}  // namespace

SqliteSession::~SqliteSession() { disconnect(); }

void SqliteSession::disconnect() {
  close();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status SqliteSession::sqliteError(std::string_view what) const {
  return Status(StatusCode::kInvalidArgument,
                std::string(what) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "no session"));
}

Status SqliteSession::connect() {
  disconnect();
  if (server_.rfind(kSqliteServerPrefix, 0) != 0 || server_.size() == kSqliteServerPrefix.size()) {
    return Status(StatusCode::kInvalidArgument,
                  "server '" + server_ + "' is not of the form sqlite:PATH");
  }
  const std::string path = server_.substr(kSqliteServerPrefix.size());
  const std::string failure = "cannot open database file " + path;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = failure + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return Status(StatusCode::kOpenFailed, message);
  }
  // SQLite opens a write-protected file read-only without complaint; the
  // export has to write, so say so now rather than at the first insert.
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close_v2(db);
    return Status(StatusCode::kOpenFailed, failure + ": the file is read-only");
  }
  // Write-ahead logging without a sync per commit: a statement commits on its
  // own, a batch once for all its rows. The first
  // statement also reads the file, so a file that is no database fails here.
  char* error = nullptr;
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                    &error);
  if (rc == SQLITE_OK) rc = RegisterOracleFunctions(db);
  if (rc != SQLITE_OK) {
    std::string message = failure + ": " + (error != nullptr ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close_v2(db);
    return Status(StatusCode::kOpenFailed, message);
  }
  db_ = db;
  return Status::Ok();
}

void SqliteSession::close() {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void SqliteSession::clearSql() {
  close();
  sql_.clear();
  parameters_.clear();
}

void SqliteSession::addSqlLine(std::string_view line) {
  close();
  sql_ += line;
  sql_ += '\n';
}

void SqliteSession::setParameter(std::string_view name, DbValue value) {
  std::string key = name.starts_with(':') ? std::string(name) : ":" + std::string(name);
  parameters_.insert_or_assign(std::move(key), std::move(value));
}

Status SqliteSession::prepare() {
  const std::string sql = SqliteCreateTable(sql_);
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement_, &tail) !=
      SQLITE_OK) {
    close();
    return sqliteError("cannot prepare the statement");
  }
  if (statement_ == nullptr) {
    return Status(StatusCode::kInvalidArgument, "the SQL text holds no statement");
  }
  if (!IsBlank(std::string_view(tail))) {
    close();
    return Status(StatusCode::kInvalidArgument, "the SQL text holds more than one statement");
  }
  return Status::Ok();
}

Status SqliteSession::bindParameters() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);  // a parameter not set this time binds NULL
  for (const auto& [name, value] : parameters_) {
    int index = sqlite3_bind_parameter_index(statement_, name.c_str());
    if (index == 0) {
      return Status(StatusCode::kInvalidArgument, "the statement has no parameter " + name);
    }
    if (BindValue(statement_, index, value) != SQLITE_OK) {
      return sqliteError("cannot bind parameter " + name);
    }
  }
  return Status::Ok();
}

Status SqliteSession::step() {
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement_);
  if (rc != SQLITE_DONE) {
    Status status = sqliteError("the statement failed");
    sqlite3_reset(statement_);
    return status;
  }
  sqlite3_reset(statement_);
  return Status::Ok();
}

Status SqliteSession::execute() {
  if (db_ == nullptr) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  if (statement_ == nullptr) {
    if (Status status = prepare(); !status.ok()) return status;
  }
  if (Status status = bindParameters(); !status.ok()) return status;
  // No transaction is opened, so SQLite commits the statement when it is done.
  return step();
}

Status SqliteSession::executeBatch(const std::vector<std::string>& names,
                                   const std::vector<std::vector<DbValue>>& rows) {
  if (db_ == nullptr) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  if (statement_ == nullptr) {
    if (Status status = prepare(); !status.ok()) return status;
  }
  std::vector<int> indexes;
  indexes.reserve(names.size());
  for (const std::string& name : names) {
    const std::string key = name.starts_with(':') ? name : ":" + name;
    const int index = sqlite3_bind_parameter_index(statement_, key.c_str());
    if (index == 0) {
      return Status(StatusCode::kInvalidArgument, "the statement has no parameter " + key);
    }
    indexes.push_back(index);
  }
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqliteError("cannot begin a transaction");
  }
  Status status = Status::Ok();
  for (const std::vector<DbValue>& row : rows) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < indexes.size() && i < row.size() && status.ok(); ++i) {
      // The row's values stay put until the step below is done.
      if (BindValue(statement_, indexes[i], row[i], false) != SQLITE_OK) {
        status = sqliteError("cannot bind parameter :" + names[i]);
      }
    }
    if (status.ok()) status = step();
    if (!status.ok()) break;
  }
  sqlite3_clear_bindings(statement_);  // no binding is left pointing into `rows`
  if (status.ok() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    status = sqliteError("cannot commit the batch");
  }
  // A failed COMMIT can leave the transaction open (SQLITE_BUSY): end it here.
  if (!status.ok() && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return status;
}

Result<std::optional<std::int64_t>> SqliteSession::tableRows(std::string_view quotedTable) {
  if (db_ == nullptr) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  const std::optional<std::string> name = UnquoteIdentifier(quotedTable);
  if (!name) {
    return Status(StatusCode::kInvalidArgument,
                  "'" + std::string(quotedTable) + "' is not a quoted table name");
  }
  // Asked of the catalogue first: a count of a missing table fails like any
  // other broken statement.
  sqlite3_stmt* lookup = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "select 1 from sqlite_master where type in ('table','view')"
                              " and name = ?1 collate nocase",
                              -1, &lookup, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text(lookup, 1, name->data(), static_cast<int>(name->size()),
                           SQLITE_STATIC);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(lookup);
  sqlite3_finalize(lookup);
  if (rc == SQLITE_DONE) return std::optional<std::int64_t>();
  if (rc != SQLITE_ROW) return sqliteError("cannot look for table " + std::string(quotedTable));

  const std::string sql = "select count(*) from " + std::string(quotedTable);
  sqlite3_stmt* count = nullptr;
  rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &count, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(count);
  const std::int64_t rows = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  if (rc != SQLITE_ROW) return sqliteError("cannot count the rows of " + std::string(quotedTable));
  return std::optional<std::int64_t>(rows);
}

Status SqliteSession::executeTransaction(const std::vector<std::string>& statements) {
  if (db_ == nullptr) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqliteError("cannot begin a transaction");
  }
  Status status = Status::Ok();
  for (const std::string& statement : statements) {
    if (sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      status = sqliteError("the statement failed");
      break;
    }
  }
  if (status.ok() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    status = sqliteError("cannot commit the transaction");
  }
  if (!status.ok() && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return status;
}

}  // namespace kestrel

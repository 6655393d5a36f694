// Choosing the session by server text, and passing the query on to it.
#include "db/server_session.h"

#include "db/odbc_session.h"
#include "db/postgres_connection.h"
#include "db/sqlite_session.h"

namespace kestrel {

Status ServerSession::connect() {
  const std::string server = server_.empty() ? std::string(kDefaultSqliteServer) : server_;
  if (IsPostgresServer(server)) {
    // Named the way libpq names a server: the command-line tool's load, which
    // makes the table and streams the rows by COPY, takes it. A failed
    // connect leaves the session disconnected, as any other.
    active_.reset();
    return Status(StatusCode::kInvalidArgument,
                  "a PostgreSQL server named this way is loaded by kestrel-cli load --db; "
                  "here, reach it through ODBC: "
                  "odbc:Driver=PostgreSQL Unicode;Server=HOST;Port=PORT;Database=NAME;");
  }
  std::unique_ptr<DatabaseSession> session;
  if (server.starts_with(kSqliteServerPrefix)) {
    session = std::make_unique<SqliteSession>();
  } else {
    session = std::make_unique<OdbcSession>(oracleDriver_);
  }
  session->setServer(server);
  session->setUser(user_);
  session->setPassword(password_);
  active_.reset();
  Status status = session->connect();
  if (!status.ok()) return status;
  // A new connection starts with an empty query, as every caller clears and
  // fills the SQL text before it executes.
  active_ = std::move(session);
  pendingSql_.clear();
  return Status::Ok();
}

void ServerSession::close() {
  if (active_) active_->close();
}

void ServerSession::clearSql() {
  if (active_) active_->clearSql();
  pendingSql_.clear();
}

void ServerSession::addSqlLine(std::string_view line) {
  if (active_) return active_->addSqlLine(line);
  pendingSql_ += line;
  pendingSql_ += '\n';
}

const std::string& ServerSession::sqlText() const {
  return active_ ? active_->sqlText() : pendingSql_;
}

void ServerSession::setParameter(std::string_view name, DbValue value) {
  if (active_) active_->setParameter(name, std::move(value));
}

Status ServerSession::execute() {
  if (!active_) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  return active_->execute();
}

Status ServerSession::executeBatch(const std::vector<std::string>& names,
                                   const std::vector<std::vector<DbValue>>& rows) {
  if (!active_) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  return active_->executeBatch(names, rows);
}

Result<std::optional<std::int64_t>> ServerSession::tableRows(std::string_view quotedTable) {
  if (!active_) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  return active_->tableRows(quotedTable);
}

Status ServerSession::executeTransaction(const std::vector<std::string>& statements) {
  if (!active_) return Status(StatusCode::kInvalidArgument, "the session is not connected");
  return active_->executeTransaction(statements);
}

}  // namespace kestrel

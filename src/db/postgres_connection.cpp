/*
 * Wraps libpq behind PgConnection: Connect builds a keyword list, opens the connection and hands
 * the handle to a new object, whose methods run statements, parameterised queries and COPY streams
 * on that one connection. Every PGresult is held by a ResultGuard, so it is cleared on each return
 * path, and libpq's messages lose their trailing line breaks and blanks before they go into a
 * Status. The copy calls are meant to come as startCopy, then putCopy any number of times, then
 * endCopy.
 */
#include "db/postgres_connection.h"

#include <libpq-fe.h>

#include <string>

namespace kestrel {

// Owns the PGconn. PQfinish runs when the handle is destroyed, and that includes a Connect that
// fails after PQconnectdbParams, since the handle's unique_ptr dies on that return.
struct PgConnection::Handle {
  PGconn* conn = nullptr;
  ~Handle() {
    if (conn != nullptr) PQfinish(conn);
  }
};

namespace {

// A result that is freed however the function leaves.
struct ResultGuard {
  // May be nullptr, in which case nothing is cleared.
  PGresult* result;
  ~ResultGuard() {
    if (result != nullptr) PQclear(result);
  }
};

// libpq's messages end with a line break; ours do not.
std::string Trimmed(const char* message) {
  // A null message gives empty text. Trailing '\n' and ' ' are stripped, so "FATAL: x\n" becomes
  // "FATAL: x".
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// Decides by prefix first, then by shape: "host=db dbname=x" counts, while "Driver=X;Server=Y" has
// a ';' and "db:1521:ORCL" has no '=', so neither does.
bool IsPostgresServer(std::string_view server) {
  if (server.starts_with("postgresql://") || server.starts_with("postgres://")) return true;
  // sqlite:PATH and odbc:CONNECTION keep their meaning, HOST:PORT:SID has no
  // '=', and an ODBC string separates its pairs with ';', libpq's with blanks.
  if (server.starts_with("sqlite:") || server.starts_with("odbc:")) return false;
  return server.find('=') != std::string_view::npos && server.find(';') == std::string_view::npos;
}

PgConnection::PgConnection(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
PgConnection::~PgConnection() = default;

Result<std::unique_ptr<PgConnection>> PgConnection::Connect(const std::string& server,
                                                            const std::string& user,
                                                            const std::string& password,
                                                            int timeoutSeconds) {
  // dbname holds the whole URI or connection string (expand_dbname); the
  // keywords after it win over what it says.
  const std::string timeout = std::to_string(timeoutSeconds);
  // Parallel arrays that must end with nullptr. The values point into server, timeout, user and
  // password, which all outlive the PQconnectdbParams call.
  std::vector<const char*> keys = {"dbname", "connect_timeout", "client_encoding"};
  std::vector<const char*> values = {server.c_str(), timeout.c_str(), "UTF8"};
  // Added only when non-empty, so libpq falls back on its own defaults. As later keywords they
  // override what the dbname string says.
  if (!user.empty()) {
    keys.push_back("user");
    values.push_back(user.c_str());
  }
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  auto handle = std::make_unique<Handle>();
  handle->conn = PQconnectdbParams(keys.data(), values.data(), 1);
  // A null return means libpq could not allocate. Any other failure still returns an object whose
  // status and message say why.
  if (handle->conn == nullptr) {
    return Status(StatusCode::kOpenFailed, "PostgreSQL: out of memory while connecting");
  }
  if (PQstatus(handle->conn) != CONNECTION_OK) {
    return Status(StatusCode::kOpenFailed,
                  "PostgreSQL: cannot connect: " + Trimmed(PQerrorMessage(handle->conn)));
  }
  // The server's notices ("schema already exists, skipping") are no news to
  // the user: libpq would print each on stderr.
  PQsetNoticeProcessor(handle->conn, [](void*, const char*) {}, nullptr);
  // The constructor is private, so std::make_unique cannot reach it; new is used inside this
  // member instead.
  return std::unique_ptr<PgConnection>(new PgConnection(std::move(handle)));
}

std::string PgConnection::lastError() const { return Trimmed(PQerrorMessage(handle_->conn)); }

// Both COMMAND_OK and TUPLES_OK count as success, so a statement that returns rows passes, and its
// rows are dropped with the guard.
Status PgConnection::exec(const std::string& sql) {
  const ResultGuard result{PQexec(handle_->conn, sql.c_str())};
  const ExecStatusType status = PQresultStatus(result.result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    return Status(StatusCode::kWriteFailed, "PostgreSQL: " + lastError());
  }
  return Status::Ok();
}

Result<PgConnection::Rows> PgConnection::query(const std::string& sql,
                                               const std::vector<std::string>& parameters) {
  std::vector<const char*> values;
  for (const std::string& p : parameters) values.push_back(p.c_str());
  // Null types let the server infer each $n, null lengths and formats mean text parameters, and
  // the final 0 asks for text results.
  const ResultGuard result{PQexecParams(handle_->conn, sql.c_str(),
                                        static_cast<int>(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0)};
  if (PQresultStatus(result.result) != PGRES_TUPLES_OK) {
    return Status(StatusCode::kInvalidArgument, "PostgreSQL: " + lastError());
  }
  Rows rows;
  const int count = PQntuples(result.result);
  const int fields = PQnfields(result.result);
  for (int r = 0; r < count; ++r) {
    std::vector<std::optional<std::string>> row;
    for (int f = 0; f < fields; ++f) {
      // NULL is tested apart from the value, because PQgetvalue gives an empty string for it. The
      // length comes from PQgetlength, so the field is copied whole.
      if (PQgetisnull(result.result, r, f)) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(PQgetvalue(result.result, r, f),
                                     static_cast<std::size_t>(PQgetlength(result.result, r, f))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Status PgConnection::startCopy(const std::string& sql) {
  const ResultGuard result{PQexec(handle_->conn, sql.c_str())};
  // Only PGRES_COPY_IN means the server is waiting for data. Any other outcome fails.
  if (PQresultStatus(result.result) != PGRES_COPY_IN) {
    return Status(StatusCode::kWriteFailed, "PostgreSQL: " + lastError());
  }
  return Status::Ok();
}

Status PgConnection::putCopy(std::string_view data) {
  // PQputCopyData gives 1 when the data is queued; every other return is taken as failure.
  if (PQputCopyData(handle_->conn, data.data(), static_cast<int>(data.size())) != 1) {
    return Status(StatusCode::kWriteFailed, "PostgreSQL: " + lastError());
  }
  return Status::Ok();
}

Status PgConnection::endCopy() {
  // A null error message ends the copy normally instead of cancelling it.
  if (PQputCopyEnd(handle_->conn, nullptr) != 1) {
    return Status(StatusCode::kWriteFailed, "PostgreSQL: " + lastError());
  }
  // Keeps the first failing result's message, but the loop still drains every result up to
  // nullptr, so the connection is ready for its next command.
  Status verdict = Status::Ok();
  // The COPY's own result, then the end of the command.
  while (PGresult* raw = PQgetResult(handle_->conn)) {
    const ResultGuard result{raw};
    if (PQresultStatus(raw) != PGRES_COMMAND_OK && verdict.ok()) {
      verdict = Status(StatusCode::kWriteFailed,
                       "PostgreSQL: " + Trimmed(PQresultErrorMessage(raw)));
    }
  }
  return verdict;
}

bool PgConnection::alive() const { return PQstatus(handle_->conn) == CONNECTION_OK; }

// PQserverVersion gives 0 when the connection is bad.
int PgConnection::serverVersion() const { return PQserverVersion(handle_->conn); }

}  // namespace kestrel

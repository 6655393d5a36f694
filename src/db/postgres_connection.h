// A connection to a PostgreSQL server through libpq: statements, queries with
// parameters, and COPY ... FROM STDIN for loading rows at the server's own
// speed. The server is named the way PostgreSQL users name one: a libpq URI
// (postgresql://USER@HOST:PORT/DATABASE) or a key=value connection string.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kestrel {

// Whether the --db text names a PostgreSQL server: a postgresql:// or
// postgres:// URI, or a key=value connection string ("host=... dbname=...").
bool IsPostgresServer(std::string_view server);

class PgConnection {
 public:
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Connects to server. A non-empty user or password is given to libpq over
  // what server says; an empty password leaves libpq to its own ($PGPASSWORD,
  // ~/.pgpass). The password is never part of a message. Gives up after
  // timeoutSeconds.
  static Result<std::unique_ptr<PgConnection>> Connect(const std::string& server,
                                                       const std::string& user,
                                                       const std::string& password,
                                                       int timeoutSeconds);

  // Runs statements that return no rows (several may be separated by ';').
  Status exec(const std::string& sql);
  // Runs one query with text parameters $1, $2, ... and gives its rows, each
  // field as text (nullopt for NULL).
  using Rows = std::vector<std::vector<std::optional<std::string>>>;
  Result<Rows> query(const std::string& sql, const std::vector<std::string>& parameters);

  // COPY: start sends the COPY ... FROM STDIN statement; put sends data (any
  // split of the stream); end finishes it and gives the server's verdict on
  // every row sent. After a failed put, end still has to be called.
  Status startCopy(const std::string& sql);
  Status putCopy(std::string_view data);
  Status endCopy();

  // Whether the connection to the server still stands.
  bool alive() const;
  // The server's version number (150004 for 15.4).
  int serverVersion() const;

 private:
  struct Handle;
  explicit PgConnection(std::unique_ptr<Handle> handle);
  std::string lastError() const;

  std::unique_ptr<Handle> handle_;
};

}  // namespace kestrel

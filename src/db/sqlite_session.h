// The embedded database session: a SQLite file named by the server text
// "sqlite:PATH", with Oracle's conversion functions registered so the
// program's own CREATE TABLE and INSERT statements run unchanged.
#pragma once

#include <map>
#include <string>

#include "db/database_session.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel {

inline constexpr std::string_view kSqliteServerPrefix = "sqlite:";

class SqliteSession : public DatabaseSession {
 public:
  SqliteSession() = default;
  ~SqliteSession() override;
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  bool connected() const override { return db_ != nullptr; }
  void setServer(std::string server) override { server_ = std::move(server); }
  // SQLite has no users: the user name and password are taken and not used.
  void setUser(std::string user) override { user_ = std::move(user); }
  void setPassword(std::string password) override { password_ = std::move(password); }
  // Opens (creating when missing) the file after "sqlite:"; fails when the file
  // cannot be written or is not a SQLite database.
  Status connect() override;

  void close() override;
  void clearSql() override;
  void addSqlLine(std::string_view line) override;
  const std::string& sqlText() const override { return sql_; }
  void setParameter(std::string_view name, DbValue value) override;
  // A CREATE TABLE of the program's script form has its types rewritten for
  // SQLite first. The prepared statement is kept for the next execute of the
  // same text (one insert per grid row).
  Status execute() override;
  // One BEGIN … COMMIT around the batch's rows, ROLLBACK when one fails.
  Status executeBatch(const std::vector<std::string>& names,
                      const std::vector<std::vector<DbValue>>& rows) override;
  // A table or view of the main database, its name matched as SQLite matches
  // a quoted name (ASCII case ignored).
  Result<std::optional<std::int64_t>> tableRows(std::string_view quotedTable) override;
  // BEGIN, the statements, COMMIT; ROLLBACK when one fails.
  Status executeTransaction(const std::vector<std::string>& statements) override;

 private:
  void disconnect();
  Status prepare();
  Status bindParameters();
  // Steps the bound statement to its end and resets it.
  Status step();
  Status sqliteError(std::string_view what) const;

  std::string server_;
  std::string user_;
  std::string password_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::string sql_;
  std::map<std::string, DbValue, std::less<>> parameters_;  // keyed by ":name"
};

}  // namespace kestrel

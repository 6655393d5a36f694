// The program's one database session: it picks the implementation from the
// server text when it connects, so the connection dialog can name either an
// embedded SQLite file or a server reached through ODBC.
#pragma once

#include <memory>
#include <string>

#include "db/database_session.h"

namespace kestrel {

// Used when the server text is empty: a SQLite file in the current folder.
inline constexpr const char* kDefaultSqliteServer = "sqlite:kestrel.db";

// "sqlite:PATH" (or an empty server) connects the SQLite session, anything
// else ("odbc:…", "host:port:SID") the ODBC session with oracleDriver.
// What the user is told when a connection fails (the reason goes to the log).
inline constexpr const char* kConnectionFailure = "connection failure";

class ServerSession : public DatabaseSession {
 public:
  explicit ServerSession(std::string oracleDriver) : oracleDriver_(std::move(oracleDriver)) {}

  bool connected() const override { return active_ && active_->connected(); }
  void setServer(std::string server) override { server_ = std::move(server); }
  void setUser(std::string user) override { user_ = std::move(user); }
  void setPassword(std::string password) override { password_ = std::move(password); }
  Status connect() override;

  void close() override;
  void clearSql() override;
  void addSqlLine(std::string_view line) override;
  const std::string& sqlText() const override;
  void setParameter(std::string_view name, DbValue value) override;
  Status execute() override;
  Status executeBatch(const std::vector<std::string>& names,
                      const std::vector<std::vector<DbValue>>& rows) override;
  Result<std::optional<std::int64_t>> tableRows(std::string_view quotedTable) override;
  Status executeTransaction(const std::vector<std::string>& statements) override;

 private:
  std::string oracleDriver_;
  std::string server_;
  std::string user_;
  std::string password_;
  std::unique_ptr<DatabaseSession> active_;
  std::string pendingSql_;  // SQL text kept until a session is connected
};

}  // namespace kestrel

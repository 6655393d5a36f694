// The ODBC session (unixODBC): Oracle through an installed Oracle ODBC driver
// for the connection dialog's "host:port:SID", or any data source for
// "odbc:CONNECTION-STRING". Named parameters :p0, :p1, … become ODBC's "?"
// markers, bound in order of appearance.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/database_session.h"

namespace kestrel {

struct OdbcParameterArray;

inline constexpr std::string_view kOdbcServerPrefix = "odbc:";

// The connection string for a server text: "odbc:X" gives X as it stands;
// "host:port:SID" gives DRIVER={driver};DBQ= a connect descriptor with that
// host, port and SID (host and SID may not hold blanks or "()=;{}"). A user name and
// password, when given, are added as UID and PWD (braced when they hold ';',
// '{', '}' or end in blanks, so they cannot add another attribute). Any other
// text is an error naming the expected forms (and never the password).
Result<std::string> OdbcConnectionString(std::string_view server, std::string_view oracleDriver,
                                         std::string_view user, std::string_view password);

// The server text for messages and the log: an "odbc:" connection string with
// the value of every PWD or PASSWORD attribute replaced by "***" (each value
// replaced is added to *secrets, when given, so diagnostics that echo it can
// be masked too); any other server text as it stands.
std::string ServerTextForMessages(std::string_view server,
                                  std::vector<std::string>* secrets = nullptr);

// The SQL text with every named parameter (":name" outside quotes) replaced by
// "?", and the names ("name", in order of appearance; a name used twice
// appears twice) in *names.
std::string OdbcPlaceholders(std::string_view sql, std::vector<std::string>* names);

// "INSERT … VALUES (row)" with the row written `rows` times ("VALUES (row),
// (row), …"), for servers that insert many rows with one statement; none for
// any other statement (one that does not start with INSERT, has no VALUES
// outside quotes and parentheses, or has anything after its one row).
std::optional<std::string> RepeatValuesRow(std::string_view sql, std::size_t rows);

class OdbcSession : public DatabaseSession {
 public:
  // oracleDriver: the ODBC driver name used for "host:port:SID" servers.
  explicit OdbcSession(std::string oracleDriver);
  ~OdbcSession() override;
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  bool connected() const override;
  void setServer(std::string server) override { server_ = std::move(server); }
  void setUser(std::string user) override { user_ = std::move(user); }
  void setPassword(std::string password) override { password_ = std::move(password); }
  // Connects with autocommit on. The error text is the driver manager's
  // diagnostics (which never carry the password).
  Status connect() override;

  void close() override;
  void clearSql() override;
  void addSqlLine(std::string_view line) override;
  const std::string& sqlText() const override { return sql_; }
  void setParameter(std::string_view name, DbValue value) override;
  // Prepares the text once and executes it with the parameters set; the
  // prepared statement is kept for the next execute of the same text.
  Status execute() override;
  // Autocommit off, the batch's rows in column-wise parameter arrays (one
  // row per execute when the driver takes no arrays), one commit; rollback
  // when an array or the commit fails; autocommit on again.
  Status executeBatch(const std::vector<std::string>& names,
                      const std::vector<std::vector<DbValue>>& rows) override;
  // SELECT COUNT(*) on a statement handle of its own; a table the server
  // says is not there (SQLSTATE 42S02, PostgreSQL's 42P01) holds none.
  Result<std::optional<std::int64_t>> tableRows(std::string_view quotedTable) override;
  // Autocommit off, each statement executed directly, one commit (rollback
  // when one fails), autocommit on again.
  Status executeTransaction(const std::vector<std::string>& statements) override;

 private:
  struct Handles;  // the ODBC handles, kept out of this header
  void disconnect();
  Status prepare();
  Status bindParameters();
  Status setAutocommit(bool on);
  // Executes the prepared statement for every row; valueColumn[m] is the
  // index in a row of marker m's value (-1: NULL).
  Status executeArrays(const std::vector<int>& valueColumn,
                       const std::vector<std::vector<DbValue>>& rows);
  // Readies the INSERT with its row of values written `rows` times; false
  // when the statement has no such form or the driver refuses it.
  bool prepareMultiRow(std::size_t rows);
  // Executes that statement once for the first `rows` elements of arrays.
  Status executeMultiRow(std::vector<OdbcParameterArray>& arrays, std::size_t rows);
  // The diagnostic records of a handle, with the password masked should a
  // driver ever echo it.
  Status odbcError(std::string_view what, short handleType, void* handle) const;

  std::string oracleDriver_;
  std::string server_;
  std::string user_;
  std::string password_;
  std::string sql_;
  std::map<std::string, DbValue, std::less<>> parameters_;  // keyed by name without ':'
  std::unique_ptr<Handles> handles_;
};

}  // namespace kestrel

// The database session the data export inserts through: connect with server,
// user and password, then run a statement with named parameters, committed as
// it executes, or once for each row of a batch, committed once for the batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/status.h"

namespace kestrel {

// An exact decimal number as text: optional "-", digits with at most one "."
// and an optional exponent ("E-5"), as the value decoder writes NUMBER with a
// point as separator. Bound so that no digit is lost: a server session hands
// the text to the server's own numeric conversion; the SQLite session binds an
// integer when the text is a whole number that fits 64 bits, else a double.
struct DbDecimal {
  std::string text;
  friend bool operator==(const DbDecimal&, const DbDecimal&) = default;
};

// Bytes bound as binary data (a BLOB's): SQLite's blob, a server's binary type
// (PostgreSQL's bytea, Oracle's RAW or BLOB).
struct DbBytes {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const DbBytes&, const DbBytes&) = default;
};

// A date and time as ISO text, "2014-12-31 23:59:59", then ".123456789" when
// it has a fraction of a second and "+08:00" when it has an offset (a year
// before the common era is negative: "-4712-01-01 00:00:00"). Bound as the
// driver's timestamp type (a zoned one as text the server reads), SQLite's
// ISO text.
struct DbDateTime {
  std::string text;
  bool withZone = false;
  friend bool operator==(const DbDateTime&, const DbDateTime&) = default;
};

// A parameter's value: NULL, text, a double, an integer, an exact decimal,
// bytes or a date and time.
using DbValue = std::variant<std::monostate, std::string, double, std::int64_t, DbDecimal, DbBytes,
                             DbDateTime>;

class DatabaseSession {
 public:
  virtual ~DatabaseSession() = default;

  // Session settings. The password is kept only to connect: it never appears
  // in a message, a log line or the SQL text.
  virtual bool connected() const = 0;
  virtual void setServer(std::string server) = 0;
  virtual void setUser(std::string user) = 0;
  virtual void setPassword(std::string password) = 0;
  // Connects with the settings above (closing an earlier connection first).
  // A failure leaves the session disconnected.
  virtual Status connect() = 0;

  // The query: close drops the prepared statement, clearSql empties the text
  // and the parameter values, addSqlLine appends one line.
  virtual void close() = 0;
  virtual void clearSql() = 0;
  virtual void addSqlLine(std::string_view line) = 0;
  // The SQL text: every added line followed by a line break.
  virtual const std::string& sqlText() const = 0;

  // Sets parameter `name` ("p0" or ":p0") for the next execute; a parameter the
  // statement has but that was never set binds NULL. Naming a parameter the
  // statement does not have makes execute fail.
  virtual void setParameter(std::string_view name, DbValue value) = 0;
  void setString(std::string_view name, std::string value) { setParameter(name, std::move(value)); }
  void setDouble(std::string_view name, double value) { setParameter(name, value); }
  void setInteger(std::string_view name, std::int64_t value) { setParameter(name, value); }
  void setNull(std::string_view name) { setParameter(name, std::monostate{}); }
  void setDecimal(std::string_view name, std::string text) {
    setParameter(name, DbDecimal{std::move(text)});
  }

  // Runs the SQL text as one statement that returns no rows (rows it does
  // return are passed over) and commits it. Fails when not connected.
  virtual Status execute() = 0;

  // Runs the SQL text once for each row of `rows`, whose values are those of
  // the parameters `names` ("p0" or ":p0") in that order (a parameter of the
  // statement not among them binds NULL), with the statement prepared once,
  // all in one transaction committed once. When a row or the commit fails the
  // transaction is rolled back, so no row of the batch remains, and the error
  // is returned; either way no transaction is left open. Parameters set with
  // setParameter are neither used nor changed. Fails when not connected.
  virtual Status executeBatch(const std::vector<std::string>& names,
                              const std::vector<std::vector<DbValue>>& rows) = 0;

  // What a load asks of its target before the first row goes in, and what a
  // load that replaces a table's rows does at its end. Neither touches the
  // SQL text, its prepared statement or the parameters set.

  // The number of rows of table `quotedTable`, a quoted identifier ("EMP",
  // as the insert statement names the table; never pasted from outside
  // input); nullopt when the database has no such table. Fails when not
  // connected or when the table is there but cannot be counted.
  virtual Result<std::optional<std::int64_t>> tableRows(std::string_view quotedTable) = 0;

  // Runs `statements`, each one statement that returns no rows, as one
  // transaction committed once: either every one takes effect or, when one
  // (or the commit) fails, none does and that error is returned. No
  // transaction is left open. Fails when not connected.
  virtual Status executeTransaction(const std::vector<std::string>& statements) = 0;
};

}  // namespace kestrel

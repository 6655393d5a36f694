// What a load left in an SQLite file, read back for the CLI tests.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace kestrel::cli_test {

// The rows a query gives on an SQLite file, their values tab-separated.
inline std::string SqliteQueryText(const std::filesystem::path& file, const std::string& sql) {
  std::string text;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int k = 0; k < sqlite3_column_count(statement); ++k) {
          const auto* value = sqlite3_column_text(statement, k);
          text += (k ? "\t" : "") + std::string(value ? reinterpret_cast<const char*>(value) : "");
        }
        text += "\n";
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

// Every row of a table in an SQLite file, tab-separated, in rowid order.
inline std::string SqliteTableText(const std::filesystem::path& file, const std::string& table) {
  return SqliteQueryText(file, "select * from \"" + table + "\" order by rowid");
}

}  // namespace kestrel::cli_test

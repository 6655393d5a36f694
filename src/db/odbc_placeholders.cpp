// Named parameters (":name") to ODBC's "?" markers, and an INSERT's row of
// values repeated. Quoted strings, quoted identifiers, comments, PostgreSQL
// dollar quotes and "::" casts are copied untouched, so a colon or a
// parenthesis inside them is never taken for SQL.
#include <optional>
#include <string>
#include <vector>

#include "db/odbc_session.h"

namespace kestrel {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The position just past the first `close` at or after `from`, or the end of
// the SQL when there is none.
std::size_t SkipPast(std::string_view sql, std::size_t from, std::string_view close) {
  std::size_t end = sql.find(close, from);
  return end == std::string_view::npos ? sql.size() : end + close.size();
}

// A dollar quote's opening tag ("$$" or "$tag$") at `at`, or empty.
std::string_view DollarTag(std::string_view sql, std::size_t at) {
  if (at > 0 && (IsNameChar(sql[at - 1]) || sql[at - 1] == '$')) return {};
  std::size_t end = at + 1;
  if (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') return {};  // $1: a parameter
  while (end < sql.size() && IsNameChar(sql[end])) ++end;
  if (end >= sql.size() || sql[end] != '$') return {};
  return sql.substr(at, end + 1 - at);
}

// Where the quoted text, comment or dollar-quoted run starting at i ends, or i
// when none starts there.
std::size_t SkipQuoted(std::string_view sql, std::size_t i) {
  const char c = sql[i];
  if (c == '\'' || c == '"') return SkipPast(sql, i + 1, sql.substr(i, 1));
  if (sql.substr(i, 2) == "--") return SkipPast(sql, i + 2, "\n");
  if (sql.substr(i, 2) == "/*") return SkipPast(sql, i + 2, "*/");
  if (c == '$') {
    std::string_view tag = DollarTag(sql, i);
    if (!tag.empty()) return SkipPast(sql, i + tag.size(), tag);
  }
  return i;
}

bool IsWordAt(std::string_view sql, std::size_t at, std::string_view word) {
  if (at + word.size() > sql.size()) return false;
  if (at > 0 && IsNameChar(sql[at - 1])) return false;
  if (at + word.size() < sql.size() && IsNameChar(sql[at + word.size()])) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = sql[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> RepeatValuesRow(std::string_view sql, std::size_t rows) {
  const std::size_t start = sql.find_first_not_of(" \t\r\n");
  if (rows == 0 || start == std::string_view::npos || !IsWordAt(sql, start, "insert")) {
    return std::nullopt;
  }
  // The first "values" outside quotes and parentheses, then its one row.
  std::size_t rowStart = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = start; i < sql.size();) {
    if (const std::size_t skipped = SkipQuoted(sql, i); skipped != i) {
      i = skipped;
      continue;
    }
    if (sql[i] == '(') ++depth;
    if (sql[i] == ')') --depth;
    if (depth == 0 && IsWordAt(sql, i, "values")) {
      rowStart = sql.find_first_not_of(" \t\r\n", i + 6);
      break;
    }
    ++i;
  }
  if (rowStart == std::string_view::npos || sql[rowStart] != '(') return std::nullopt;
  std::size_t rowEnd = std::string_view::npos;
  depth = 0;
  for (std::size_t i = rowStart; i < sql.size();) {
    if (const std::size_t skipped = SkipQuoted(sql, i); skipped != i) {
      i = skipped;
      continue;
    }
    if (sql[i] == '(') ++depth;
    if (sql[i] == ')' && --depth == 0) {
      rowEnd = i + 1;
      break;
    }
    ++i;
  }
  // Only the one row may follow "values": no second row, no RETURNING, no ON CONFLICT.
  if (rowEnd == std::string_view::npos ||
      sql.find_first_not_of(" \t\r\n", rowEnd) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view row = sql.substr(rowStart, rowEnd - rowStart);
  std::string out(sql.substr(0, rowEnd));
  out.reserve(out.size() + (rows - 1) * (row.size() + 1));
  for (std::size_t k = 1; k < rows; ++k) {
    out += ',';
    out += row;
  }
  return out;
}

std::string OdbcPlaceholders(std::string_view sql, std::vector<std::string>* names) {
  names->clear();
  std::string out;
  out.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    std::size_t next = i + 1;
    if (c == '\'' || c == '"') {
      // A doubled quote inside is two quoted runs back to back: same result.
      next = SkipPast(sql, i + 1, std::string_view(&sql[i], 1));
    } else if (c == '-' && sql.substr(i, 2) == "--") {
      next = SkipPast(sql, i + 2, "\n");
    } else if (c == '/' && sql.substr(i, 2) == "/*") {
      next = SkipPast(sql, i + 2, "*/");
    } else if (c == '$') {
      std::string_view tag = DollarTag(sql, i);
      if (!tag.empty()) next = SkipPast(sql, i + tag.size(), tag);
    } else if (c == ':') {
      if (i + 1 < sql.size() && sql[i + 1] == ':') {
        next = i + 2;  // a "::" cast
      } else if (i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
        std::size_t end = i + 1;
        while (end < sql.size() && IsNameChar(sql[end])) ++end;
        names->emplace_back(sql.substr(i + 1, end - i - 1));
        out += '?';
        i = end;
        continue;
      }
    }
    out.append(sql.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace kestrel

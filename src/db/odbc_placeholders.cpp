// Named parameters (":name") to ODBC's "?" markers. Quoted strings, quoted
// identifiers, comments, PostgreSQL dollar quotes and "::" casts are copied
// untouched, so a colon inside them is never taken for a parameter.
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

}  // namespace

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

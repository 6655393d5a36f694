// Column types of the script-form CREATE TABLE rewritten for SQLite's grammar.
#include "db/sqlite_create_table.h"

#include "common/trim.h"

namespace kestrel {
namespace {

// SQLite reads a type as names and at most one parenthesised group at the end;
// anything after the first ')' is outside its grammar.
std::string SqliteType(std::string_view type) {
  std::string_view trimmed = Trim(type, " ");
  std::size_t close = trimmed.find(')');
  if (close == std::string_view::npos || close + 1 == trimmed.size()) return std::string(type);
  // The script form never puts a quote inside a type text, so quoting is safe.
  return " \"" + std::string(trimmed) + "\"";
}

}  // namespace

std::string SqliteCreateTable(std::string_view statement) {
  // The column list starts at the first '(' after the table's quoted name.
  std::size_t at = 0;
  if (statement.substr(0, 14) != "CREATE TABLE \"") return std::string(statement);
  at = statement.find('"', 14);
  if (at == std::string_view::npos) return std::string(statement);
  at = statement.find('(', at + 1);
  if (at == std::string_view::npos) return std::string(statement);
  std::string out(statement.substr(0, at + 1));
  ++at;
  while (at < statement.size()) {
    // A column: its quoted name, then its type up to a ',' or ')' outside parentheses.
    std::size_t nameStart = statement.find('"', at);
    if (nameStart == std::string_view::npos) break;
    std::size_t nameEnd = statement.find('"', nameStart + 1);
    if (nameEnd == std::string_view::npos) break;
    out += statement.substr(at, nameEnd + 1 - at);
    std::size_t typeEnd = nameEnd + 1;
    int depth = 0;
    while (typeEnd < statement.size()) {
      char c = statement[typeEnd];
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) break;
      if (c == ',' && depth == 0) break;
      ++typeEnd;
    }
    out += SqliteType(statement.substr(nameEnd + 1, typeEnd - nameEnd - 1));
    at = typeEnd;
    if (at < statement.size()) out += statement[at++];  // the ',' or the closing ')'
    if (out.back() == ')') break;
  }
  out += statement.substr(at);
  return out;
}

}  // namespace kestrel

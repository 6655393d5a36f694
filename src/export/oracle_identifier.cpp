// The one naming rule for generated statements, and Oracle's reserved words.
#include "export/oracle_identifier.h"

#include <algorithm>
#include <iterator>

#include "common/trim.h"

namespace kestrel {
namespace {

// Oracle's reserved words: none of them can name a table or column unquoted.
// Sorted, so a binary search finds them.
constexpr std::string_view kReservedWords[] = {
    "ACCESS",    "ADD",       "ALL",        "ALTER",     "AND",       "ANY",       "AS",
    "ASC",       "AUDIT",     "BETWEEN",    "BY",        "CHAR",      "CHECK",     "CLUSTER",
    "COLUMN",    "COLUMN_VALUE", "COMMENT", "COMPRESS",  "CONNECT",   "CREATE",    "CURRENT",
    "DATE",      "DECIMAL",   "DEFAULT",    "DELETE",    "DESC",      "DISTINCT",  "DROP",
    "ELSE",      "EXCLUSIVE", "EXISTS",     "FILE",      "FLOAT",     "FOR",       "FROM",
    "GRANT",     "GROUP",     "HAVING",     "IDENTIFIED", "IMMEDIATE", "IN",       "INCREMENT",
    "INDEX",     "INITIAL",   "INSERT",     "INTEGER",   "INTERSECT", "INTO",      "IS",
    "LEVEL",     "LIKE",      "LOCK",       "LONG",      "MAXEXTENTS", "MINUS",    "MLSLABEL",
    "MODE",      "MODIFY",    "NESTED_TABLE_ID", "NOAUDIT", "NOCOMPRESS", "NOT",   "NOWAIT",
    "NULL",      "NUMBER",    "OF",         "OFFLINE",   "ON",        "ONLINE",    "OPTION",
    "OR",        "ORDER",     "PCTFREE",    "PRIOR",     "PRIVILEGES", "PUBLIC",   "RAW",
    "RENAME",    "RESOURCE",  "REVOKE",     "ROW",       "ROWID",     "ROWNUM",    "ROWS",
    "SELECT",    "SESSION",   "SET",        "SHARE",     "SIZE",      "SMALLINT",  "START",
    "SUCCESSFUL", "SYNONYM",  "SYSDATE",    "TABLE",     "THEN",      "TO",        "TRIGGER",
    "UID",       "UNION",     "UNIQUE",     "UPDATE",    "USER",      "VALIDATE",  "VALUES",
    "VARCHAR",   "VARCHAR2",  "VIEW",       "WHENEVER",  "WHERE",     "WITH",
};

// Bytes of multi-byte characters are never letters here, so such names are always quoted.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Only a..z change, byte by byte, so UTF-8 sequences pass through untouched and the length stays
// the same.
std::string UpperLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// An empty result counts as replaced from the start, because "_" stands in for it. For example,
// "\ta\"b " trims to a"b, which becomes a_b with *replaced set to true.
std::string SanitizeIdentifier(std::string_view name, bool* replaced) {
  std::string out(TrimControls(name));
  bool any = out.empty();
  if (out.empty()) out = "_";
  // Each bad byte becomes exactly one '_', so the name keeps its length and no quote is left
  // inside to close the surrounding quotes early.
  for (char& c : out) {
    if (c == '"' || c == '\0' || c == '\r' || c == '\n') {
      c = '_';
      any = true;
    }
  }
  if (replaced != nullptr) *replaced = any;
  return out;
}

std::string QuoteIdentifier(std::string_view name, bool* replaced) {
  return "\"" + SanitizeIdentifier(name, replaced) + "\"";
}

// Sanitizing first means no double quote is left inside when the quotes are added; upper-casing
// afterwards touches only letters.
std::string QuoteUpperIdentifier(std::string_view name, bool* replaced) {
  return "\"" + UpperLetters(SanitizeIdentifier(name, replaced)) + "\"";
}

// The first byte must be an ASCII letter, so "_x" or "1a" are not plain.
bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || !IsAsciiLetter(name.front())) return false;
  const bool allPlain = std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
  });
  if (!allPlain) return false;
  // The word list is upper-case and sorted, so an upper-cased copy is searched. For example,
  // "date" becomes "DATE", which is found, so it is not plain, while "Emp#1" is plain.
  return !std::binary_search(std::begin(kReservedWords), std::end(kReservedWords),
                             UpperLetters(std::string(name)));
}

// The plain test is made on the sanitized text, the same text that is written. For example,
// "order" comes out as "order" inside quotes with its case kept, while "Emp" stays bare.
std::string FileFormIdentifier(std::string_view name, bool* replaced) {
  std::string safe = SanitizeIdentifier(name, replaced);
  if (IsPlainIdentifier(safe)) return safe;
  return "\"" + safe + "\"";
}

}  // namespace kestrel

// Quoted identifiers: the bytes a datafile name may not carry into a statement.
#include "export/oracle_identifier.h"

namespace kestrel {

std::string SanitizeIdentifier(std::string_view name, bool* replaced) {
  std::string out(name);
  bool any = false;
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

}  // namespace kestrel

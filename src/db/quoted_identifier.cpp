// Reading a quoted identifier back.
#include "db/quoted_identifier.h"

namespace kestrel {

std::optional<std::string> UnquoteIdentifier(std::string_view quoted) {
  if (quoted.size() < 3 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  const std::string_view inside = quoted.substr(1, quoted.size() - 2);
  std::string name;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == '"') {
      // Inside the quotes a quote is only ever written doubled.
      if (i + 1 >= inside.size() || inside[i + 1] != '"') return std::nullopt;
      ++i;
    }
    name += inside[i];
  }
  return name;
}

}  // namespace kestrel

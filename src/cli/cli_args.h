// Command-line arguments of kestrel-cli: a command word, options with values
// (some repeatable), flags and positional arguments.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/integer_text.h"

namespace kestrel::cli {

struct ArgSyntax {
  std::set<std::string> valueOptions;  // "--system", "--user", ...
  std::set<std::string> flags;         // "--full-scan", ...
};

class Args {
 public:
  // Parses argv[first..]; returns nullopt with error set on unknown options or
  // missing values.
  static std::optional<Args> Parse(int argc, char** argv, int first, const ArgSyntax& syntax,
                                   std::string& error);

  bool flag(const std::string& name) const { return flags_.count(name) > 0; }
  std::optional<std::string> value(const std::string& name) const;
  std::vector<std::string> values(const std::string& name) const;
  const std::vector<std::string>& positionals() const { return positionals_; }

 private:
  std::set<std::string> flags_;
  std::multimap<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

}  // namespace kestrel::cli

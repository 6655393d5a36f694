/*
 * Splits the words after the command into flags, options with values and positionals, checked
 * against an ArgSyntax. Value options go into a multimap, so a repeated option keeps every value:
 * values() returns them all and value() returns one of them.
 */
#include "cli/cli_args.h"

namespace kestrel::cli {

std::optional<Args> Args::Parse(int argc, char** argv, int first, const ArgSyntax& syntax,
                                std::string& error) {
  Args args;
  for (int i = first; i < argc; ++i) {
    const std::string word = argv[i];
    // Only a word longer than "--" that starts with it is an option; a bare "--" or "-x" is
    // positional.
    if (word.size() > 2 && word.rfind("--", 0) == 0) {
      if (syntax.flags.count(word)) {
        args.flags_.insert(word);
      } else if (syntax.valueOptions.count(word)) {
        if (i + 1 >= argc) {
          error = "option " + word + " needs a value";
          return std::nullopt;
        }
        // The next word is taken as the value even when it starts with "--".
        args.values_.emplace(word, argv[++i]);
      } else {
        error = "unknown option " + word;
        return std::nullopt;
      }
    } else {
      args.positionals_.push_back(word);
    }
  }
  return args;
}

std::optional<std::string> Args::value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Args::values(const std::string& name) const {
  std::vector<std::string> result;
  auto range = values_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
  return result;
}

}  // namespace kestrel::cli

/*
 * Turns a table caption into a dump file name that stays inside the chosen folder, then numbers
 * repeats within one run.
 */
#include "export/dump_names.h"

namespace kestrel {

std::string DumpFileNameFor(std::string_view tableCaption) {
  std::string name(tableCaption);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name.empty()) name = "_";
  if (name == "." || name == "..") name.assign(name.size(), '_');
  return name + ".dmp";
}

std::string UniqueDumpFileName(std::string_view tableCaption, std::set<std::string>& taken) {
  const std::string wanted = DumpFileNameFor(tableCaption);
  const std::string stem = wanted.substr(0, wanted.size() - std::string_view(".dmp").size());
  std::string name = wanted;
  // insert fails on a taken name, so "A/B" then "A_B" give A_B.dmp, then A_B_2.dmp.
  for (int k = 2; !taken.insert(name).second; ++k) {
    name = stem + "_" + std::to_string(k) + ".dmp";
  }
  return name;
}

}  // namespace kestrel

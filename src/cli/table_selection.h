// Naming a table on the command line (USER.TABLE and/or --obj N) and finding
// its node in the object tree the way the window's clicks do; shared by every
// command that works on one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "dictionary/dictionary_records.h"
#include "shell/object_tree.h"

namespace kestrel::cli {

struct TableTarget {
  std::optional<std::string> qualified;  // "USER.TABLE"
  std::optional<std::int32_t> objNo;     // --obj N
  // "USER.TABLE:PARTITION": one partition (or subpartition) of a
  // partitioned table.
  std::optional<std::string> partition;
};

// The table the arguments name: at most one positional USER.TABLE (with a
// dot) and/or --obj N, at least one of them. nullopt (why set) on misuse.
std::optional<TableTarget> TableTargetFromArgs(const Args& args, std::string& why);

// The user node named name: the exact name, else the one name that matches
// without regard to case (Oracle keeps unquoted names in upper case).
std::optional<NodeId> FindUserNode(const ObjectTree& tree, const std::string& name);

// Opens user and its category of the given type as clicks do (showDropped:
// the recycle bin's objects); the category node.
std::optional<NodeId> OpenCategory(const Dictionary& dictionary, ObjectTree& tree, NodeId user,
                                   std::int32_t type, bool showDropped);

// The table node target names, opening its user and TABLE category on the
// way; why says what was missing or ambiguous when there is none.
std::optional<NodeId> FindTableNode(const Dictionary& dictionary, ObjectTree& tree,
                                    const TableTarget& target, bool showDropped, std::string& why);

}  // namespace kestrel::cli

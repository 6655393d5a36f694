// Naming a table on the command line (USER.TABLE and/or --obj N) and finding
// it by the dictionary's queries; shared by every command that works on one
// table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "dictionary/dictionary_records.h"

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

// The OBJ$ row of the table target names: by USER.TABLE (the user as
// FindUserByName finds it) and/or by object number, among the user's tables
// that are in the recycle bin with showDropped, else those that are not.
// nullptr with why set when there is none or more than one.
const Trdsysobjects* FindTable(const Dictionary& dictionary, const TableTarget& target,
                               bool showDropped, std::string& why);

}  // namespace kestrel::cli

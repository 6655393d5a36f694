// A table as the engine reads it: where its segment is, which rows of the
// segment are its own, and its column definitions. Nothing of any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"

namespace kestrel {

struct TableToRead {
  std::string name;  // OWNER.TABLE, for reports and the log
  std::int32_t objectNo = 0;
  std::int32_t dataObjectNo = 0;  // the cluster's for a clustered table, the index's for an IOT
  std::int32_t tableIndex = 0;    // within its cluster; 0 otherwise
  std::int32_t headerFile = 0;    // its segment header (the cluster's, the IOT index's)
  std::int32_t headerBlock = 0;
  bool indexOrganized = false;
  std::vector<Trdsyscolumns> columns;  // in stored order
};

// OWNER.NAME of an object as OBJ$ and USER$ know it (NAME alone without an
// owner); nullopt when OBJ$ has no such object.
std::optional<std::string> QualifiedObjectName(const Dictionary& dictionary, std::int32_t objNo);

// The table objNo as TAB$ (and, for an index-organized table, IND$) place
// it; nullopt when TAB$ has no entry for it.
std::optional<TableToRead> FindTableToRead(const Dictionary& dictionary, std::int32_t objNo);

}  // namespace kestrel

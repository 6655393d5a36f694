// The text of a procedure, function or trigger from its SOURCE$ lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Object number of SOURCE$, the dictionary table that holds stored program
// source (columns: owning object number, line number, line text).
inline constexpr std::int32_t kSourceTableObjNo = 72;

// "create " then each line (in the order given) ended with CR LF. A stored
// line keeps the line feed that ended it; the file's line end replaces it,
// so a line is never followed by an empty one.
std::string StoredCodeText(const std::vector<std::string_view>& lines);

}  // namespace kestrel

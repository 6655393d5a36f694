// The "jump pageid" box: global block indexes written as "|n|", bars shared
// between neighbours ("|7|2|"), read into the list of blocks a read passes over.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrel {

// Every n that "|n|" names in text, n written exactly as the number prints
// (no sign for positives, no leading zeros, no blanks); anything else between
// bars, and whatever lies outside the first and last bar (blanks and control
// characters around the list among it), names nothing. Ascending, each once.
std::vector<std::int64_t> ParseJumpList(std::string_view text);

}  // namespace kestrel

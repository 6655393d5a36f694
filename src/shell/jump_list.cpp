/*
 * Scans the text from bar to bar, keeps each number written between two bars in its exact decimal
 * form, then sorts the list and drops repeats.
 */
#include "shell/jump_list.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kestrel {

std::vector<std::int64_t> ParseJumpList(std::string_view text) {
  std::vector<std::int64_t> blocks;
  std::size_t bar = text.find('|');
  while (bar != std::string_view::npos) {
    const std::size_t next = text.find('|', bar + 1);
    // Text after the last bar has no closing bar and names nothing.
    if (next == std::string_view::npos) break;
    const std::string_view between = text.substr(bar + 1, next - bar - 1);
    std::int64_t number = 0;
    const auto [end, error] =
        std::from_chars(between.data(), between.data() + between.size(), number);
    // Only the number's own decimal form counts: "007" or "-0" name nothing.
    if (error == std::errc() && end == between.data() + between.size() &&
        std::to_string(number) == between) {
      blocks.push_back(number);
    }
    // The closing bar also opens the next field, so "|7|2|" yields both 7 and 2.
    bar = next;
  }
  // std::unique only drops adjacent repeats, so sorting first leaves each block once.
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  return blocks;
}

}  // namespace kestrel

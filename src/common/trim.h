// Trimming a text at its ends: of the characters with codes up to 32 (blanks
// and control characters), the way the window's boxes and names are read, or
// of the characters of a given set.
#pragma once

#include <string_view>

namespace kestrel {

inline std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Blanks, tabs and line ends.
inline constexpr std::string_view kBlanksAndLineEnds = " \t\r\n";

// text without the characters of set at its start, at its end, or at both.
inline std::string_view TrimStart(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}
inline std::string_view TrimEnd(std::string_view text, std::string_view set) {
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}
inline std::string_view Trim(std::string_view text, std::string_view set) {
  return TrimEnd(TrimStart(text, set), set);
}

}  // namespace kestrel

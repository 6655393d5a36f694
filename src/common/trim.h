// Trimming a text of the characters with codes up to 32 (blanks and control
// characters) at both ends, the way the window's boxes and names are read.
#pragma once

#include <string_view>

namespace kestrel {

inline std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace kestrel

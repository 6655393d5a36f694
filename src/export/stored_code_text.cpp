/*
 * Joins SOURCE$ line texts into one text, with "create " before the first line and each line's own
 * LF or CR LF replaced by CR LF; no lines gives an empty string.
 */
#include "export/stored_code_text.h"

namespace kestrel {

std::string StoredCodeText(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (text.empty()) text += "create ";
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace kestrel

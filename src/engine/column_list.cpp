/*
 * Splits the text at commas into Trdsyscolumns, one per item, each read right to left: an optional
 * "@SEGCOL#", then an optional ":CHARSETID", then the TYPE#. It stops at the first item that fails
 * and reports the whole text.
 */
#include "engine/column_list.h"

#include <cstdint>
#include <string_view>

#include "common/integer_text.h"

namespace kestrel {

std::optional<std::vector<Trdsyscolumns>> ParseColumnList(const std::string& text,
                                                          std::string& error) {
  std::vector<Trdsyscolumns> columns;
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no further comma, find gives npos, so min clamps it to the end and the last item runs
    // to the end of the text.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string_view item(text.data() + start, comma - start);
    Trdsyscolumns column;
    column.segColNo = static_cast<std::int32_t>(columns.size() + 1);
    // "@" is cut off first, so the ":" search sees only "TYPE#:CHARSETID". For example,
    // "112:873@4" gives segColNo 4, charsetId 873 and typeNo 112.
    if (const auto at = item.find('@'); at != std::string_view::npos) {
      const auto segCol = ParseSignedDecimal<std::int32_t>(item.substr(at + 1));
      if (!segCol) break;
      column.segColNo = *segCol;
      item = item.substr(0, at);
    }
    if (const auto colon = item.find(':'); colon != std::string_view::npos) {
      const auto charset = ParseSignedDecimal<std::int32_t>(item.substr(colon + 1));
      if (!charset) break;
      column.charsetId = *charset;
      item = item.substr(0, colon);
    }
    const auto typeNo = ParseSignedDecimal<std::int32_t>(item);
    if (!typeNo) break;
    column.typeNo = *typeNo;
    columns.push_back(column);
    start = comma + 1;
    // Only an item that ends at the text's end returns the list.
    if (comma == text.size()) return columns;
  }
  // Reached by every break.
  error = "cannot read the column list \"" + text + "\"";
  return std::nullopt;
}

}  // namespace kestrel

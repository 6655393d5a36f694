// Rows of typed values for tests: made from texts, and shown as the grid
// shows them, so expected rows can be written as the texts a person sees.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <kestrel/value_text.h>

#include "rows/decoded_row.h"

namespace kestrel::test_util {

// Text values, "<NULL>" standing for NULL.
inline DecodedRow TextRow(const std::vector<std::string>& texts) {
  DecodedRow row(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (texts[k] == kNullText) continue;
    row[k].startText(1) = texts[k];
    row[k].finishText({reinterpret_cast<const std::uint8_t*>(texts[k].data()), texts[k].size()});
  }
  return row;
}

// Each value's display text.
inline std::vector<std::string> DisplayRow(const DecodedRow& row) {
  std::vector<std::string> texts;
  texts.reserve(row.size());
  for (const Value& value : row) texts.push_back(ValueText(value));
  return texts;
}

inline std::vector<std::vector<std::string>> DisplayRows(const std::vector<DecodedRow>& rows) {
  std::vector<std::vector<std::string>> texts;
  texts.reserve(rows.size());
  for (const DecodedRow& row : rows) texts.push_back(DisplayRow(row));
  return texts;
}

}  // namespace kestrel::test_util

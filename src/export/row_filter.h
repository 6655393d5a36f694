// The data export's row filter: a grid column compared with a value, as
// integers (cell > value) or as dates and times (cell >= value). A filter
// value of "0" turns it off.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "common/string_grid.h"
#include "rows/decoded_row.h"

namespace kestrel {

// A date and time as year, month, day, hour, minute, second and nanosecond,
// ordered field by field.
using FilterDateTime = std::array<std::int64_t, 7>;

// "yyyy-MM-dd", optionally followed by a blank and "hh:mm", "hh:mm:ss" or
// "hh:mm:ss" with a fraction after a point (or the locale's decimal point);
// one-digit months, days and hours are accepted. nullopt for anything else,
// an impossible date included.
std::optional<FilterDateTime> ParseFilterDateTime(std::string_view text, char decimalSeparator);

// A decimal 32-bit integer with an optional sign; nullopt otherwise.
std::optional<std::int32_t> ParseInt32(std::string_view text);

class RowFilter {
 public:
  // column: the grid column (0 the row numbers, 1 the first table column);
  // value: the value to compare with, already trimmed. Fails with the
  // conversion error's text when the value cannot be read the way byDate asks.
  static Result<RowFilter> Make(int column, std::string_view value, bool byDate,
                                char decimalSeparator);

  bool off() const { return off_; }
  // Whether grid row r is exported: a cell that cannot be read counts as 0
  // (integers) or 1900-01-01 (dates).
  bool passes(const StringGrid& grid, int r) const;
  // The same for a row of the table's values (column 1 is row[0]) shown as
  // row number rowNo.
  bool passes(const std::vector<std::string>& row, std::int64_t rowNo) const;
  // The same for a row of read values, compared by their display text.
  bool passes(const DecodedRow& row, std::int64_t rowNo) const;

 private:
  bool cellPasses(const std::string& cell) const;

  bool off_ = true;
  bool byDate_ = false;
  int column_ = 1;
  char decimalSeparator_ = '.';
  std::int32_t integer_ = 0;
  FilterDateTime date_{};
};

}  // namespace kestrel

// Reading filter values and cells as integers or dates and times.
#include "export/row_filter.h"

#include "common/integer_text.h"

#include <kestrel/value_text.h>

namespace kestrel {
namespace {

// The value an unreadable date cell is compared as: 1900-01-01 at midnight.
constexpr FilterDateTime kUnreadableDate = {1900, 1, 1, 0, 0, 0, 0};

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, std::int64_t m) {
  // Indexed by m - 1, so m must be 1..12; the caller checks the month before calling.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at text[*k].
std::optional<std::int64_t> Digits(std::string_view text, std::size_t* k, int maxDigits) {
  std::int64_t value = 0;
  int n = 0;
  // Stops at a non-digit or after maxDigits: "20245" read with 4 leaves k on the 5, which then
  // fails the next Expect.
  while (*k < text.size() && n < maxDigits && text[*k] >= '0' && text[*k] <= '9') {
    value = value * 10 + (text[*k] - '0');
    ++*k;
    ++n;
  }
  // No digit read gives nullopt with k unmoved.
  if (n == 0) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, std::size_t* k, char c) {
  if (*k >= text.size() || text[*k] != c) return false;
  ++*k;
  return true;
}

}  // namespace

std::optional<FilterDateTime> ParseFilterDateTime(std::string_view text, char decimalSeparator) {
  std::size_t k = 0;
  // Fields not given stay 0, so "2024-03-05" is midnight with no fraction.
  FilterDateTime t{};
  auto year = Digits(text, &k, 4);
  if (!year || !Expect(text, &k, '-')) return std::nullopt;
  auto month = Digits(text, &k, 2);
  if (!month || !Expect(text, &k, '-')) return std::nullopt;
  auto day = Digits(text, &k, 2);
  if (!day) return std::nullopt;
  t[0] = *year;
  t[1] = *month;
  t[2] = *day;
  // Rejects dates that cannot exist, such as 2023-02-29; the month range is checked first, so
  // DaysInMonth never sees a bad month.
  if (t[0] < 1 || t[1] < 1 || t[1] > 12 || t[2] < 1 || t[2] > DaysInMonth(t[0], t[1])) {
    return std::nullopt;
  }
  if (k == text.size()) return t;
  if (!Expect(text, &k, ' ')) return std::nullopt;
  auto hour = Digits(text, &k, 2);
  if (!hour || !Expect(text, &k, ':')) return std::nullopt;
  auto minute = Digits(text, &k, 2);
  if (!minute) return std::nullopt;
  t[3] = *hour;
  t[4] = *minute;
  // Seconds are optional: "2024-03-05 7:30" stops here with second 0.
  if (k < text.size()) {
    if (!Expect(text, &k, ':')) return std::nullopt;
    auto second = Digits(text, &k, 2);
    if (!second) return std::nullopt;
    t[5] = *second;
    if (k < text.size() && (text[k] == '.' || text[k] == decimalSeparator)) {
      ++k;
      const std::size_t start = k;
      auto fraction = Digits(text, &k, 9);
      if (!fraction) return std::nullopt;
      std::int64_t nanos = *fraction;
      // Scales the fraction by its digit count: ".25" reads 25 in 2 digits and becomes 250000000
      // nanoseconds.
      for (std::size_t n = k - start; n < 9; ++n) nanos *= 10;
      t[6] = nanos;
    }
  }
  // Leftover text fails here, as do hour 24, minute 60 or second 60.
  if (k != text.size() || t[3] > 23 || t[4] > 59 || t[5] > 59) return std::nullopt;
  return t;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  return ParseSignedDecimal<std::int32_t>(text);
}

Result<RowFilter> RowFilter::Make(int column, std::string_view value, bool byDate,
                                  char decimalSeparator) {
  RowFilter filter;
  filter.column_ = column;
  filter.byDate_ = byDate;
  filter.decimalSeparator_ = decimalSeparator;
  // "0" leaves off_ true and parses nothing, so every row passes.
  if (value == "0") return filter;
  filter.off_ = false;
  if (byDate) {
    auto date = ParseFilterDateTime(value, decimalSeparator);
    if (!date) {
      return Status(StatusCode::kInvalidArgument,
                    "'" + std::string(value) + "' is not a valid date and time");
    }
    filter.date_ = *date;
  } else {
    auto integer = ParseInt32(value);
    if (!integer) {
      return Status(StatusCode::kInvalidArgument,
                    "'" + std::string(value) + "' is not a valid integer value");
    }
    filter.integer_ = *integer;
  }
  return filter;
}

bool RowFilter::passes(const StringGrid& grid, int r) const {
  if (off_) return true;
  return cellPasses(grid.Cell(column_, r));
}

bool RowFilter::passes(const std::vector<std::string>& row, std::int64_t rowNo) const {
  if (off_) return true;
  // Column 0 compares the row number itself, as text.
  if (column_ == 0) return cellPasses(std::to_string(rowNo));
  const auto k = static_cast<std::size_t>(column_ - 1);
  // A row shorter than the column gives an empty cell, which reads as unreadable.
  return cellPasses(k < row.size() ? row[k] : std::string());
}

bool RowFilter::passes(const DecodedRow& row, std::int64_t rowNo) const {
  if (off_) return true;
  if (column_ == 0) return cellPasses(std::to_string(rowNo));
  const auto k = static_cast<std::size_t>(column_ - 1);
  // Compared through ValueText with the filter's decimal separator, so a fraction written with it
  // still parses.
  return cellPasses(k < row.size() ? ValueText(row[k], decimalSeparator_) : std::string());
}

bool RowFilter::cellPasses(const std::string& cell) const {
  if (byDate_) {
    // std::array compares field by field from the year: 2024-03-05 10:00 passes a filter of
    // 2024-03-05.
    return ParseFilterDateTime(cell, decimalSeparator_).value_or(kUnreadableDate) >= date_;
  }
  // Strictly greater: with value 5, a cell of 5 fails, 6 passes, and an unreadable cell (0) fails.
  return ParseInt32(cell).value_or(0) > integer_;
}

}  // namespace kestrel

#include "common/string_grid.h"

#include <algorithm>

namespace kestrel {

void StringGrid::SetRowCount(int rows) {
  // Rows already there have every column; only new rows need theirs, so adding
  // one row at a time stays linear over a page.
  const std::size_t before = rows_.size();
  rowCount_ = std::max(rows, 0);
  rows_.resize(static_cast<std::size_t>(rowCount_));
  for (std::size_t r = before; r < rows_.size(); ++r) {
    rows_[r].resize(static_cast<std::size_t>(colCount_));
  }
}

void StringGrid::SetColCount(int cols) {
  colCount_ = std::max(cols, 0);
  for (auto& row : rows_) row.resize(static_cast<std::size_t>(colCount_));
}

const std::string& StringGrid::Cell(int col, int row) const {
  static const std::string kEmpty;
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

void StringGrid::Clear() {
  for (auto& row : rows_) std::fill(row.begin(), row.end(), std::string());
}

}  // namespace kestrel

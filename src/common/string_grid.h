// A grid of texts that behaves like the program's string grids: RowCount and
// ColCount can be set freely, cells keep their text while inside the grid, and
// cells outside read as "". The Qt program shows it through a thin table model.
#pragma once

#include <string>
#include <vector>

namespace kestrel {

class StringGrid {
 public:
  int RowCount() const { return rowCount_; }
  int ColCount() const { return colCount_; }
  void SetRowCount(int rows);
  void SetColCount(int cols);

  // Cells[col, row]; "" outside the grid.
  const std::string& Cell(int col, int row) const;
  // Writes inside the grid; a write outside it is ignored.
  void SetCell(int col, int row, std::string text);

  // Empties every cell, keeping the size.
  void Clear();

 private:
  int rowCount_ = 0;
  int colCount_ = 0;
  std::vector<std::vector<std::string>> rows_;  // rows_[row][col]
};

}  // namespace kestrel

// The string grid shown by a QTableView.
#include "app/string_grid_model.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "app/qt_text.h"

namespace kestrel::app {

// Takes the view's size from the grid once per reset. Row 0 is the header, so a grid of 5 rows
// shows 4, and an empty grid (0 rows) is held at 0 by the max rather than -1.
void StringGridModel::refresh() {
  beginResetModel();
  shownRows_ = std::max(grid_.RowCount() - 1, 0);
  shownColumns_ = grid_.ColCount();
  endResetModel();
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownColumns_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The fixed columns get the palette's button brush on every row, whatever their text.
  if (role == Qt::BackgroundRole && index.column() < fixedColumns_) {
    return QGuiApplication::palette().button();
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // View row r is grid row r + 1, since grid row 0 holds the headers; Cell takes the column first.
  return ToQString(grid_.Cell(index.column(), index.row() + 1));
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return ToQString(grid_.Cell(section, 0));
  // The vertical header numbers the rows from 1.
  return section + 1;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if (index.isValid() && editableColumns_.contains(index.column())) result |= Qt::ItemIsEditable;
  return result;
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !editableColumns_.contains(index.column())) {
    return false;
  }
  // Writes at row + 1 to skip the header row; dataChanged makes the view repaint just this cell.
  grid_.SetCell(index.column(), index.row() + 1, ToStdString(value.toString()));
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

}  // namespace kestrel::app

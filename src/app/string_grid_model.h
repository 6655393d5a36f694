// A thin table model over the core's StringGrid: row 0 of the grid is the
// header, rows 1.. are the view's rows; no item objects per cell. The size the
// view sees is taken at each refresh, so the core may fill a page of thousands
// of rows between two refreshes while the window repaints.
#pragma once

#include <QAbstractTableModel>
#include <set>

#include "common/string_grid.h"

namespace kestrel::app {

class StringGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit StringGridModel(StringGrid& grid, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid) {
    refresh();
  }

  // Cells of these grid columns can be edited in the view; the edit goes
  // straight into the grid.
  void setEditableColumns(std::set<int> columns) { editableColumns_ = std::move(columns); }
  // The first count columns are fixed (row numbers, the English texts): drawn
  // in the button colour like a header.
  void setFixedColumns(int count) { fixedColumns_ = count; }

  // The grid changed behind the model's back (the core writes it directly):
  // one model reset, whatever the number of rows.
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  StringGrid& grid_;
  int shownRows_ = 0;
  int shownColumns_ = 0;
  std::set<int> editableColumns_;
  int fixedColumns_ = 0;
};

}  // namespace kestrel::app

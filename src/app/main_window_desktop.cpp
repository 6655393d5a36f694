// TForm1 on a Linux desktop: its place on the screen, the grid's column widths
// and copying, removing user datafiles from the list, and the tree's keyboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <limits>
#include <set>

#include "app/main_window.h"
#include "app/object_tree_model.h"
#include "app/qt_interaction.h"
#include "app/string_grid_model.h"
#include "app/window_placement.h"
#include "shell/gauge_interaction.h"
#include "shell/object_tree_fill.h"
#include "shell/table_view.h"

namespace kestrel::app {
namespace {

// The widest a grid column is made for its contents, in average characters:
// a timestamp or a long name fits, a long text does not widen the page.
constexpr int kMaxColumnChars = 40;

// One cell for the clipboard: tabs and line breaks inside it would start a new
// cell or line, so they become spaces.
QString ClipboardCell(QString text) {
  for (QChar& c : text) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      c = QLatin1Char(' ');
    }
  }
  return text;
}

}  // namespace

void TForm1::setUpDesktop() {
  // Enter presses the focused button, as on any desktop.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);

  // The user datafiles can be taken off the list again.
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Qt's own words where it has them, so its translations speak the language.
  auto* remove = new QAction(QCoreApplication::translate("QFileDialog", "&Delete"), ListBox1);
  remove->setObjectName(QStringLiteral("ListBox1Remove"));
  remove->setShortcut(QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetShortcut);
  ListBox1->addAction(remove);
  connect(remove, &QAction::triggered, this, &TForm1::ListBox1RemoveSelected);

  // Copying cells: Ctrl+C for the selection, the context menu for the page.
  StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  StringGrid1->setTabKeyNavigation(false);  // Tab leaves the grid
  auto* copy = new QAction(QCoreApplication::translate("QLineEdit", "&Copy"), StringGrid1);
  copy->setObjectName(QStringLiteral("StringGrid1Copy"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  StringGrid1->addAction(copy);
  connect(copy, &QAction::triggered, this, [this] { copyGridCells(false); });
  auto* copyPage = new QAction(tr("Copy the whole page"), StringGrid1);
  copyPage->setObjectName(QStringLiteral("StringGrid1CopyPage"));
  StringGrid1->addAction(copyPage);
  connect(copyPage, &QAction::triggered, this, [this] { copyGridCells(true); });
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

  // The tree fills a node opened from the keyboard as from a click.
  connect(TreeView1, &QTreeView::expanded, this, &TForm1::TreeView1Expanded);
  TreeView1->installEventFilter(this);

  PlaceOnScreen(this, QSize(1180, 800), QStringLiteral("MainWindow"));
}

void TForm1::sizeGridColumns() {
  // Only when the grid shows something new: a width the user dragged stays
  // until the next page or table.
  const StringGrid& grid = form_.StringGrid1;
  QString shape = QString::number(grid.RowCount()) + QLatin1Char('x') +
                  QString::number(grid.ColCount()) + QLatin1Char('|') +
                  QString::number(ws_.gridRowNumber);
  for (int col = 0; col < grid.ColCount(); ++col) {
    shape += QString::fromStdString(grid.Cell(col, 0)) + QLatin1Char('|') +
             QString::fromStdString(grid.Cell(col, 1)) + QLatin1Char('|');
  }
  if (shape == gridShape_) return;
  gridShape_ = shape;
  // The view measures the rows it shows (the visible page), not all 5000.
  StringGrid1->resizeColumnsToContents();
  const int widest = StringGrid1->fontMetrics().averageCharWidth() * kMaxColumnChars;
  QHeaderView* header = StringGrid1->horizontalHeader();
  for (int col = 0; col < header->count(); ++col) {
    if (header->sectionSize(col) > widest) header->resizeSection(col, widest);
  }
}

void TForm1::copyGridCells(bool wholePage) {
  const QAbstractItemModel* model = StringGrid1->model();
  int top = 0, bottom = model->rowCount() - 1, left = 0, right = model->columnCount() - 1;
  std::set<std::pair<int, int>> chosen;
  if (!wholePage) {
    const QModelIndexList cells = StringGrid1->selectionModel()->selectedIndexes();
    if (cells.isEmpty()) return;
    top = left = std::numeric_limits<int>::max();
    bottom = right = -1;
    for (const QModelIndex& cell : cells) {
      chosen.insert({cell.row(), cell.column()});
      top = std::min(top, cell.row());
      bottom = std::max(bottom, cell.row());
      left = std::min(left, cell.column());
      right = std::max(right, cell.column());
    }
  }
  QString text;
  if (wholePage) {
    // The page with its header line, as it is shown.
    for (int col = left; col <= right; ++col) {
      if (col > left) text += QLatin1Char('\t');
      text += ClipboardCell(model->headerData(col, Qt::Horizontal).toString());
    }
    text += QLatin1Char('\n');
  }
  for (int row = top; row <= bottom; ++row) {
    // The grid's last row is the empty one after the data.
    if (wholePage && row == bottom && row == ws_.gridRowNumber - 1) break;
    for (int col = left; col <= right; ++col) {
      if (col > left) text += QLatin1Char('\t');
      if (wholePage || chosen.contains({row, col})) {
        text += ClipboardCell(model->index(row, col).data().toString());
      }
    }
    text += QLatin1Char('\n');
  }
  QApplication::clipboard()->setText(text);
}

void TForm1::ListBox1RemoveSelected() {
  if (form_.busy) return;
  std::vector<int> rows;
  for (const QModelIndex& index : ListBox1->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  if (rows.empty() && ListBox1->currentRow() >= 0) rows.push_back(ListBox1->currentRow());
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(form_.ListBox1.size())) {
      form_.ListBox1.erase(form_.ListBox1.begin() + row);
    }
  }
  syncFromModel();
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(std::min(rows.empty() ? 0 : rows.back(), ListBox1->count() - 1));
  }
}

void TForm1::TreeView1Expanded(const QModelIndex& index) {
  if (syncing_ || form_.busy) return;
  const auto node = ObjectTreeModel::nodeOfIndex(index);
  if (!node || !form_.TreeView1.Valid(*node) || !form_.TreeView1.Node(*node).children.empty()) {
    return;
  }
  // The fill rebuilds the items: not inside the view's own expand signal.
  const NodeId id = *node;
  QMetaObject::invokeMethod(
      this,
      [this, id] {
        if (form_.busy || !form_.TreeView1.Valid(id)) return;
        kestrel::TreeView1Click(ws_.dictionary, form_.TreeView1, id, form_.CheckBox12);
        syncFromModel();
      },
      Qt::QueuedConnection);
}

void TForm1::TreeView1Activate() {
  if (form_.busy) return;
  const QModelIndex current = TreeView1->currentIndex();
  const auto node = ObjectTreeModel::nodeOfIndex(current);
  if (!node || !form_.TreeView1.Valid(*node)) return;
  if (kestrel::ChosenTableNode(form_.TreeView1, *node)) {
    // Read the table (or partition) again, as its selection did.
    const NodeId id = *node;
    runLongCommand([this, id] {
      GaugeInteraction ui(*ui_, form_);
      kestrel::TreeView1Change(ws_, form_, ui, id);
    });
    return;
  }
  // An unfilled node fills and opens as on a click; a filled one opens or closes.
  const bool filled = !form_.TreeView1.Node(*node).children.empty();
  TreeView1Click(current);
  if (filled) TreeView1->setExpanded(current, !TreeView1->isExpanded(current));
}

}  // namespace kestrel::app

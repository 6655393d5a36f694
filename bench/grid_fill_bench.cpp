// Times filling the window's data grid with one 5000-row page of 20 columns:
// the rows appended through AddGridRow, then the table view shown with them
// (model reset, layout and one paint), under the offscreen platform.
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "app/string_grid_model.h"
#include "shell/table_view.h"
#include "shell/main_form_model.h"
#include "shell/workspace.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  using bench::Clock;

  constexpr int kColumns = 20;
  constexpr int kRows = 5000;
  kestrel::Workspace ws(kestrel::EventLog("/tmp/kestrel-grid-bench-log"), kestrel::Settings{});
  for (int c = 0; c < kColumns; ++c) {
    kestrel::Trdsyscolumns column;
    column.name = "COLUMN_" + std::to_string(c + 1);
    ws.table.columns.push_back(column);
  }
  kestrel::MainFormModel form;
  QTableView view;
  kestrel::app::StringGridModel model(form.StringGrid1);
  view.setModel(&model);
  view.resize(1200, 700);
  view.show();
  QApplication::processEvents();

  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    kestrel::PrepareGrid(ws, form);
    kestrel::DecodedRow row(kColumns);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        row[c].startText(1) = "value " + std::to_string(r * kColumns + c);
        row[c].finishText({});
      }
      kestrel::AddGridRow(ws, form, row);  // a copy: the grid keeps the values
    }
    model.refresh();
    view.repaint();
    QApplication::processEvents();
    best = std::min(best, bench::Seconds(start));
  }
  std::printf("grid page of %d rows x %d columns: %.3f s (fill + show, best of 5)\n", kRows,
              kColumns, best);
  return 0;
}

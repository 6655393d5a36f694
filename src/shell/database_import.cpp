// The window's load of a table: the CREATE TABLE, the insert statement and
// the grid's rows inserted a page at a time.
#include "shell/database_import.h"

#include "common/locale_decimal_point.h"

namespace kestrel {

void CreateTargetTable(Workspace& ws) {
  DatabaseSession& query = *ws.session;
  query.close();
  query.clearSql();
  query.addSqlLine(ws.tableScript);
  if (Status status = query.execute(); !status.ok()) {
    ws.log.write("create table not done (an existing table is kept): " + status.message());
  }
}

void PrepareInsert(Workspace& ws, const MainFormModel& form) {
  DatabaseSession& query = *ws.session;
  query.close();
  query.clearSql();
  query.addSqlLine(InsertStatement(form.Label8, ws.columns));
}

namespace {

InsertLog GridInsertLog(const Workspace& ws, const MainFormModel& form) {
  InsertLog log;
  log.log = &ws.log;
  log.insertRowError = ws.text(Msg::kInsertRowError);
  log.tableName = form.Label8;
  log.rowWord = "grid row";
  log.detail = form.logdetail;
  log.progress = [&form] { return form.Gauge; };
  return log;
}

// The cells of grid row r of StringGrid1, one per column.
std::vector<std::string> GridCells(const Workspace& ws, const MainFormModel& form, int r) {
  std::vector<std::string> cells;
  cells.reserve(ws.columns.size());
  for (std::size_t i = 0; i < ws.columns.size(); ++i) {
    cells.push_back(form.StringGrid1.Cell(static_cast<int>(i) + 1, r));
  }
  return cells;
}

}  // namespace

InsertResult InsertGridRow(Workspace& ws, const MainFormModel& form, int r,
                           std::string* conversionError) {
  RowBatchInsert insert(*ws.session, ws.columns, GridInsertLog(ws, form), LocaleDecimalPoint());
  return insert.insertOne(r, GridCells(ws, form, r), conversionError);
}

PageInsert::PageInsert(Workspace& ws, const MainFormModel& form)
    : ws_(ws),
      form_(form),
      insert_(*ws.session, ws.columns, GridInsertLog(ws, form), LocaleDecimalPoint()) {}

bool PageInsert::add(int r, std::string* conversionError) {
  return insert_.add(r, GridCells(ws_, form_, r), conversionError);
}

void PageInsert::flush() { insert_.flush(); }

}  // namespace kestrel

// The window's load of a table: the CREATE TABLE, the insert statement and
// the grid's rows inserted a page at a time.
#include "shell/database_import.h"

#include <span>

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

void PrepareInsert(Workspace& ws, const MainFormModel& form) { PrepareInsert(ws, form.Label8); }

void PrepareInsert(Workspace& ws, std::string_view caption) {
  DatabaseSession& query = *ws.session;
  query.close();
  query.clearSql();
  query.addSqlLine(InsertStatement(caption, ws.table.columns));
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

// The values grid row r of StringGrid1 shows, as they were read (none for a
// row the page did not read).
std::span<const Value> GridValues(const Workspace& ws, int r) {
  if (r < 1 || static_cast<std::size_t>(r) > ws.gridValues.size()) return {};
  return ws.gridValues[static_cast<std::size_t>(r) - 1];
}

}  // namespace

InsertResult InsertGridRow(Workspace& ws, const MainFormModel& form, int r,
                           std::string* conversionError) {
  RowBatchInsert insert(*ws.session, ws.table.columns, GridInsertLog(ws, form));
  return insert.insertOne(r, GridValues(ws, r), conversionError);
}

PageInsert::PageInsert(Workspace& ws, const MainFormModel& form)
    : ws_(ws),
      form_(form),
      insert_(*ws.session, ws.table.columns, GridInsertLog(ws, form)) {}

bool PageInsert::add(int r, std::string* conversionError) {
  return insert_.add(r, GridValues(ws_, r), conversionError);
}

void PageInsert::flush() { insert_.flush(); }

}  // namespace kestrel

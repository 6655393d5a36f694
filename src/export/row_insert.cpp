/*
 * Collects rows as typed bind values and inserts them through a statement with parameters p0, p1
 * and so on. add converts and keeps a row; flush sends the kept rows in one executeBatch and, when
 * that fails, tries each row alone through insertRow. insertOne converts and inserts a single row
 * at once. Lost or cut values are noted per row during conversion and logged when the row is
 * inserted or tried, and inserted and failed count each row's outcome.
 */
#include "export/row_insert.h"

#include "export/insert_statement.h"

#include <kestrel/value_text.h>

namespace kestrel {

RowBatchInsert::RowBatchInsert(DatabaseSession& session, const std::vector<Trdsyscolumns>& columns,
                               InsertLog log)
    : session_(session), columns_(columns), log_(std::move(log)) {
  // setParameter finds each column's value by these names, in column order.
  for (std::size_t i = 0; i < columns.size(); ++i) names_.push_back("p" + std::to_string(i));
}

void RowBatchInsert::convert(std::int64_t rowNo, std::span<const Value> values, Row& row) const {
  // Stands in for a missing trailing value, so a short span binds NULL for the remaining columns.
  static const Value kNull;
  row.rowNo = rowNo;
  row.values.clear();
  row.badValues.clear();
  row.values.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Value& value = i < values.size() ? values[i] : kNull;
    // The stored bytes were malformed, or a LOB's data was not read whole:
    // the row goes in with this value NULL (or as far as it was read).
    if (const ValueLoss loss = LossOf(value); loss != ValueLoss::kNone) {
      // A cut LOB keeps no text, since its value is long; other losses keep their display text for
      // the log.
      row.badValues.push_back({i, loss, loss == ValueLoss::kLobCut ? std::string()
                                                                   : ValueText(value)});
    }
    row.values.push_back(BindValue(value));
  }
}

void RowBatchInsert::logBadValues(const Row& row) const {
  for (const BadValue& bad : row.badValues) {
    const std::string where = ": table " + log_.tableName + ", " + log_.rowWord + " " +
                              std::to_string(row.rowNo) + ", column " + columns_[bad.column].name;
    switch (bad.loss) {
      case ValueLoss::kLobCut:
        // The value itself is long: the log names it only.
        log_.log->write("LOB cut short bound as far as it was read" + where);
        break;
      case ValueLoss::kLobOutOfRow:
        log_.log->write("LOB out of row bound as NULL" + where + ": " + bad.text);
        break;
      case ValueLoss::kLost:
        log_.log->write("lost value bound as NULL" + where + ": " + bad.text);
        break;
      default:
        log_.log->write("bad value bound as NULL" + where + ": " + bad.text);
    }
  }
}

void RowBatchInsert::logInserted(std::int64_t rowNo) const {
  if (!log_.detail) return;
  const int progress = log_.progress ? log_.progress() : 0;
  log_.log->write(std::to_string(progress) + ":" + std::to_string(rowNo));
}

bool RowBatchInsert::insertRow(const Row& row) {
  logBadValues(row);
  for (std::size_t i = 0; i < row.values.size(); ++i)
    session_.setParameter(names_[i], row.values[i]);
  const Status status = session_.execute();
  if (status.ok()) {
    logInserted(row.rowNo);
    return true;
  }
  const std::string statement = session_.sqlText();
  session_.close();
  session_.clearSql();
  // The failed statement is closed and the session's SQL rebuilt from its text minus the last
  // character; that rebuilt statement is the one the next row executes.
  session_.addSqlLine(statement.substr(0, statement.size() - 1));
  // The line carries the statement, then "|" and the row number.
  log_.log->write(log_.insertRowError + session_.sqlText() + "|" + std::to_string(row.rowNo));
  log_.log->write("insert row " + std::to_string(row.rowNo) + ": " + status.message());
  return false;
}

bool RowBatchInsert::add(std::int64_t rowNo, std::span<const Value> values, std::string*) {
  convert(rowNo, values, rows_.emplace_back());
  return true;
}

void RowBatchInsert::flush() {
  if (rows_.empty()) return;
  std::vector<std::vector<DbValue>> values;
  values.reserve(rows_.size());
  // The values are moved out for the batch; on failure they are moved back from values so each row
  // can be retried.
  for (Row& row : rows_) values.push_back(std::move(row.values));
  if (session_.executeBatch(names_, values).ok()) {
    for (const Row& row : rows_) {
      // Bad values are logged only once the batch has gone in; on failure insertRow logs them
      // instead.
      logBadValues(row);
      logInserted(row.rowNo);
    }
    inserted_ += static_cast<std::int64_t>(rows_.size());
  } else {
    // Nothing of the batch remains: each row again on its own, so only the
    // rows that fail by themselves are lost, each logged.
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      rows_[k].values = std::move(values[k]);
      if (insertRow(rows_[k])) {
        ++inserted_;
      } else {
        ++failed_;
      }
    }
  }
  // The rows are dropped either way, so the next add starts a new batch.
  rows_.clear();
}

InsertResult RowBatchInsert::insertOne(std::int64_t rowNo, std::span<const Value> values,
                                       std::string*) {
  // The row is local and rows_ is untouched, so rows kept by add stay for the next flush.
  Row row;
  convert(rowNo, values, row);
  if (insertRow(row)) {
    ++inserted_;
    return InsertResult::kInserted;
  }
  ++failed_;
  return InsertResult::kFailed;
}

}  // namespace kestrel

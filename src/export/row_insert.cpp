#include "export/row_insert.h"

#include "export/insert_statement.h"

namespace kestrel {

RowBatchInsert::RowBatchInsert(DatabaseSession& session, const std::vector<Trdsyscolumns>& columns,
                               InsertLog log, char decimalSeparator)
    : session_(session),
      columns_(columns),
      log_(std::move(log)),
      decimalSeparator_(decimalSeparator) {
  for (std::size_t i = 0; i < columns.size(); ++i) names_.push_back("p" + std::to_string(i));
}

bool RowBatchInsert::convert(std::int64_t rowNo, std::span<const std::string> cells, Row& row,
                             std::string* conversionError) const {
  static const std::string kEmpty;
  row.rowNo = rowNo;
  row.values.clear();
  row.badValues.clear();
  row.values.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const std::string& cell = i < cells.size() ? cells[i] : kEmpty;
    // The stored bytes were malformed, or a LOB's data was not in the row:
    // the row goes in with this cell NULL.
    if (IsBadValueCell(cell) || IsLobOutOfRowCell(cell) || IsLobCutCell(cell)) {
      row.badValues.emplace_back(i, cell);
    }
    Result<DbValue> value = CellValue(columns_[i].typeNo, cell, decimalSeparator_);
    if (!value.ok()) {
      if (conversionError != nullptr) *conversionError = value.status().message();
      return false;
    }
    row.values.push_back(std::move(value.value()));
  }
  return true;
}

void RowBatchInsert::logBadValues(const Row& row) const {
  for (const auto& [column, text] : row.badValues) {
    if (IsLobCutCell(text)) {
      // The value itself is long: the log names it only.
      log_.log->write("LOB cut short bound as far as it was read: table " + log_.tableName + ", " +
                      log_.rowWord + " " + std::to_string(row.rowNo) + ", column " +
                      columns_[column].name);
      continue;
    }
    log_.log->write(std::string(IsLobOutOfRowCell(text) ? "LOB out of row bound as NULL"
                                                        : "bad value bound as NULL") +
                    ": table " + log_.tableName + ", " + log_.rowWord + " " +
                    std::to_string(row.rowNo) + ", column " + columns_[column].name + ": " + text);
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
  session_.addSqlLine(statement.substr(0, statement.size() - 1));
  log_.log->write(log_.insertRowError + session_.sqlText() + "|" + std::to_string(row.rowNo));
  log_.log->write("insert row " + std::to_string(row.rowNo) + ": " + status.message());
  return false;
}

bool RowBatchInsert::add(std::int64_t rowNo, std::span<const std::string> cells,
                         std::string* conversionError) {
  Row& row = rows_.emplace_back();
  if (convert(rowNo, cells, row, conversionError)) return true;
  Row refused = std::move(row);
  rows_.pop_back();
  flush();
  logBadValues(refused);
  return false;
}

void RowBatchInsert::flush() {
  if (rows_.empty()) return;
  std::vector<std::vector<DbValue>> values;
  values.reserve(rows_.size());
  for (Row& row : rows_) values.push_back(std::move(row.values));
  if (session_.executeBatch(names_, values).ok()) {
    for (const Row& row : rows_) {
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
  rows_.clear();
}

InsertResult RowBatchInsert::insertOne(std::int64_t rowNo, std::span<const std::string> cells,
                                       std::string* conversionError) {
  Row row;
  if (!convert(rowNo, cells, row, conversionError)) {
    logBadValues(row);
    return InsertResult::kConversionError;
  }
  if (insertRow(row)) {
    ++inserted_;
    return InsertResult::kInserted;
  }
  ++failed_;
  return InsertResult::kFailed;
}

}  // namespace kestrel

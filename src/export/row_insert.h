// Rows inserted into a database session a batch at a time: one transaction
// and one commit per batch, with the prepared insert statement reused. A
// batch that fails is rolled back and its rows inserted one by one, so a row
// that fails costs only itself, and each failure is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "db/database_session.h"
#include "dictionary/dictionary_records.h"
#include "log/event_log.h"

namespace kestrel {

// What the inserts write to the event log.
struct InsertLog {
  const EventLog* log = nullptr;
  // The words before a refused row's statement, in the face's language.
  std::string insertRowError = "insert row error ";
  std::string tableName;          // in the lines of cells bound NULL
  std::string rowWord = "row";    // how those lines name a row ("grid row")
  bool detail = false;            // "<progress>:<row>" for every row inserted
  std::function<int()> progress;  // the percentage those lines start with
};

enum class InsertResult { kInserted, kFailed, kConversionError };

class RowBatchInsert {
 public:
  // The session's SQL is the insert statement for columns (InsertStatement).
  RowBatchInsert(DatabaseSession& session, const std::vector<Trdsyscolumns>& columns, InsertLog log,
                 char decimalSeparator);

  // Converts one row's cells (one per column; a missing cell is empty) and
  // keeps it for the next flush. A BINARY_FLOAT/DOUBLE cell holding text
  // that is no number keeps nothing: the rows kept so far are flushed, the
  // row's bad-value cells before that cell are logged, and false is returned
  // with the conversion error.
  bool add(std::int64_t rowNo, std::span<const std::string> cells, std::string* conversionError);
  // Inserts the rows kept (nothing to do when none are), then logs each
  // row's bad-value cells and, with detail, "<progress>:<row>".
  void flush();
  // One row on its own, committed as it executes.
  InsertResult insertOne(std::int64_t rowNo, std::span<const std::string> cells,
                         std::string* conversionError);

  std::int64_t inserted() const { return inserted_; }
  std::int64_t failed() const { return failed_; }

 private:
  struct Row {
    std::int64_t rowNo = 0;
    std::vector<DbValue> values;
    // Cells bound NULL for their marker (bad value, LOB out of row): column, text.
    std::vector<std::pair<std::size_t, std::string>> badValues;
  };
  bool convert(std::int64_t rowNo, std::span<const std::string> cells, Row& row,
               std::string* conversionError) const;
  void logBadValues(const Row& row) const;
  void logInserted(std::int64_t rowNo) const;
  bool insertRow(const Row& row);

  DatabaseSession& session_;
  const std::vector<Trdsyscolumns>& columns_;
  InsertLog log_;
  char decimalSeparator_;
  std::vector<std::string> names_;  // "p0", "p1", … one per column
  std::vector<Row> rows_;
  std::int64_t inserted_ = 0;
  std::int64_t failed_ = 0;
};

}  // namespace kestrel

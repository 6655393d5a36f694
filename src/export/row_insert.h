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
#include "export/insert_statement.h"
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
  RowBatchInsert(DatabaseSession& session, const std::vector<Trdsyscolumns>& columns,
                 InsertLog log);

  // Converts one row's values (one per column; a missing one is NULL) to
  // typed binds and keeps it for the next flush. Typed values always
  // convert: true, and conversionError is left alone (it is there for
  // callers that also load rows from text).
  bool add(std::int64_t rowNo, std::span<const Value> values, std::string* conversionError);
  // Inserts the rows kept (nothing to do when none are), then logs each
  // row's bad-value cells and, with detail, "<progress>:<row>".
  void flush();
  // One row on its own, committed as it executes.
  InsertResult insertOne(std::int64_t rowNo, std::span<const Value> values,
                         std::string* conversionError);

  std::int64_t inserted() const { return inserted_; }
  std::int64_t failed() const { return failed_; }

 private:
  // A value bound NULL (bad bytes, LOB out of row) or cut: its column, what
  // was lost, and its display text for the log.
  struct BadValue {
    std::size_t column;
    ValueLoss loss;
    std::string text;
  };
  struct Row {
    std::int64_t rowNo = 0;
    std::vector<DbValue> values;
    std::vector<BadValue> badValues;
  };
  void convert(std::int64_t rowNo, std::span<const Value> values, Row& row) const;
  void logBadValues(const Row& row) const;
  void logInserted(std::int64_t rowNo) const;
  bool insertRow(const Row& row);

  DatabaseSession& session_;
  const std::vector<Trdsyscolumns>& columns_;
  InsertLog log_;
  std::vector<std::string> names_;  // "p0", "p1", … one per column
  std::vector<Row> rows_;
  std::int64_t inserted_ = 0;
  std::int64_t failed_ = 0;
};

}  // namespace kestrel

#include "export/postgres_load.h"

#include <algorithm>
#include <string_view>

namespace kestrel {
namespace {

// One reading thread's rows as COPY text, with where each row starts and the
// cells it had to write as NULL.
class CopyTextRun : public RunOutput {
 public:
  explicit CopyTextRun(const std::vector<PgColumn>& columns) : columns_(columns) {}

  void addRow(const DecodedRow& row) override {
    const std::size_t problemsBefore = problems.size();
    starts.push_back(text.size());
    AppendCopyRow(text, row, columns_, problems);
    for (std::size_t k = problemsBefore; k < problems.size(); ++k) {
      problemRows.push_back(starts.size() - 1);
    }
  }
  bool emptyForReuse() override {
    text.clear();
    starts.clear();
    problems.clear();
    problemRows.clear();
    return true;
  }

  std::string text;
  std::vector<std::size_t> starts;  // of each row in text
  std::vector<PgCellProblem> problems;
  std::vector<std::size_t> problemRows;  // the row of each problem, in this run

 private:
  const std::vector<PgColumn>& columns_;
};

}  // namespace

PgCopyLoad::PgCopyLoad(PgConnection& connection, std::string table, std::vector<PgColumn> columns,
                       std::string caption, const EventLog& log)
    : connection_(connection),
      table_(std::move(table)),
      columns_(std::move(columns)),
      caption_(std::move(caption)),
      log_(log) {
  copySql_ = "COPY " + table_ + " (";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) copySql_ += ", ";
    copySql_ += PgQuoteIdentifier(columns_[i].name);
  }
  copySql_ += ") FROM STDIN";
  chunk_.reserve(kChunkBytes + (1u << 20));
}

std::unique_ptr<RunOutput> PgCopyLoad::startRun() const {
  return std::make_unique<CopyTextRun>(columns_);
}

bool PgCopyLoad::takeRun(RunOutput& output) {
  auto& run = static_cast<CopyTextRun&>(output);
  const std::int64_t firstRow = counts_.rows + 1;
  for (std::size_t k = 0; k < run.problems.size(); ++k) {
    const PgCellProblem& problem = run.problems[k];
    ++counts_.nullCells;
    log_.write(caption_ + " row " + std::to_string(firstRow + std::int64_t(run.problemRows[k])) +
               " column " + columns_[problem.column].name + ": " + problem.why +
               "; written as NULL");
  }
  for (std::size_t r = 0; r < run.starts.size(); ++r) {
    const std::size_t end = r + 1 < run.starts.size() ? run.starts[r + 1] : run.text.size();
    chunk_.append(run.text, run.starts[r], end - run.starts[r]);
    rowStarts_.push_back(chunk_.size());
    rowNumbers_.push_back(++counts_.rows);
    if (rowNumbers_.size() >= kChunkRows || chunk_.size() >= kChunkBytes) {
      if (!sendChunk()) return false;
    }
  }
  return true;
}

bool PgCopyLoad::finish() { return rowNumbers_.empty() || sendChunk(); }

bool PgCopyLoad::sendChunk() {
  const std::int64_t settledBefore = counts_.inserted + counts_.failed;
  const bool alive = send(0, rowNumbers_.size());
  if (!alive) {
    // The rows of the chunk not yet taken or refused are lost with the connection.
    const std::int64_t settled = counts_.inserted + counts_.failed - settledBefore;
    counts_.failed += static_cast<std::int64_t>(rowNumbers_.size()) - settled;
  }
  chunk_.clear();
  rowStarts_.assign(1, 0);
  rowNumbers_.clear();
  return alive;
}

bool PgCopyLoad::send(std::size_t first, std::size_t last) {
  if (first >= last) return true;
  Status status = connection_.exec("BEGIN");
  if (status.ok()) status = connection_.startCopy(copySql_);
  if (status.ok()) {
    // The rows in pieces of at most 1 MiB; a failed piece ends the COPY.
    constexpr std::size_t kPiece = 1u << 20;
    const std::size_t end = rowStarts_[last];
    for (std::size_t at = rowStarts_[first]; at < end && status.ok(); at += kPiece) {
      status = connection_.putCopy(std::string_view(chunk_).substr(at, std::min(kPiece, end - at)));
    }
    const Status ended = connection_.endCopy();
    if (status.ok()) status = ended;
  }
  if (status.ok()) status = connection_.exec("COMMIT");
  if (status.ok()) {
    counts_.inserted += static_cast<std::int64_t>(last - first);
    return true;
  }
  // Refused: nothing of these rows stays. A connection that is gone cannot
  // take the halves either.
  if (!connection_.exec("ROLLBACK").ok() && !connection_.alive()) {
    stopReason_ = status.message();
    log_.write(caption_ + ": the load stopped: " + stopReason_);
    return false;
  }
  if (last - first == 1) {
    ++counts_.failed;
    log_.write(caption_ + " row " + std::to_string(rowNumbers_[first]) +
               " was not loaded: " + status.message());
    return true;
  }
  const std::size_t middle = first + (last - first) / 2;
  return send(first, middle) && send(middle, last);
}

}  // namespace kestrel

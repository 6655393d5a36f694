/*
 * Each reading thread writes its rows as COPY text into a CopyTextRun, and takeRun moves that text
 * row by row into a gathering chunk on the caller's thread. When a chunk fills by row count or
 * bytes, handOver swaps it into sending_. The sender thread started by the constructor then sends
 * it as one BEGIN, COPY, COMMIT transaction. A refused range is resent in halves until lone rows
 * are logged and skipped. The mutex and condition variable guard chunkWaiting_, ending_ and
 * connectionLost_; finish waits for the last chunk, and the destructor stops the sender.
 */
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
    // Problems are only appended, so those from problemsBefore on belong to this row; each records
    // the row's index in the run, which takeRun turns into a table row number.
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
  // Refers to the loader's column list, so the loader must outlive every run it starts.
  const std::vector<PgColumn>& columns_;
};

}  // namespace

void PgCopyLoad::Chunk::clear() {
  text.clear();
  // The leading 0 keeps rowStarts one entry longer than rowNumbers, so row i spans rowStarts[i] to
  // rowStarts[i+1].
  rowStarts.assign(1, 0);
  rowNumbers.clear();
}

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
  // A chunk is handed over only once a row takes it to or past kChunkBytes, hence the extra 1 MiB
  // of room.
  for (Chunk* chunk : {&gathering_, &sending_}) chunk->text.reserve(kChunkBytes + (1u << 20));
  sender_ = std::thread([this] { senderLoop(); });
}

PgCopyLoad::~PgCopyLoad() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the sender's wait sees it; a chunk already waiting is still sent
    // before the sender returns.
    ending_ = true;
  }
  changed_.notify_all();
  if (sender_.joinable()) sender_.join();
}

std::unique_ptr<RunOutput> PgCopyLoad::startRun() const {
  return std::make_unique<CopyTextRun>(columns_);
}

bool PgCopyLoad::takeRun(RunOutput& output) {
  auto& run = static_cast<CopyTextRun&>(output);
  // Rows are numbered from 1 across runs in the order taken: with 250 rows taken before, run row 3
  // is logged as row 254.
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
    gathering_.text.append(run.text, run.starts[r], end - run.starts[r]);
    gathering_.rowStarts.push_back(gathering_.text.size());
    gathering_.rowNumbers.push_back(++counts_.rows);
    if (gathering_.rowNumbers.size() >= kChunkRows || gathering_.text.size() >= kChunkBytes) {
      if (!handOver()) return false;
    }
  }
  return true;
}

bool PgCopyLoad::handOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits until the sender is done with the previous chunk, so sending_ is never swapped while it
  // is being sent.
  changed_.wait(lock, [this] { return !chunkWaiting_ || connectionLost_; });
  if (connectionLost_) {
    counts_.failed += static_cast<std::int64_t>(gathering_.rowNumbers.size());
    gathering_.clear();
    return false;
  }
  // The swap hands the full chunk over and gives back the sender's used buffers, so no text is
  // copied.
  std::swap(gathering_, sending_);
  gathering_.clear();
  chunkWaiting_ = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool PgCopyLoad::finish() {
  if (!gathering_.rowNumbers.empty() && !handOver()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !chunkWaiting_ || connectionLost_; });
  return !connectionLost_;
}

void PgCopyLoad::senderLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return chunkWaiting_ || ending_; });
    if (!chunkWaiting_) return;  // ending, nothing left to send
    // Sending runs without the lock, so takeRun can fill gathering_ meanwhile.
    lock.unlock();
    sendWhole(sending_);
    lock.lock();
    chunkWaiting_ = false;
    changed_.notify_all();
  }
}

void PgCopyLoad::sendWhole(const Chunk& chunk) {
  // send adds to inserted and failed as it settles rows, so the change from this snapshot counts
  // this chunk's settled rows: of 1000, with 500 inserted and 1 failed, the other 499 are counted
  // failed.
  const std::int64_t settledBefore = counts_.inserted + counts_.failed;
  if (send(chunk, 0, chunk.rowNumbers.size())) return;
  // The rows of the chunk not yet taken or refused are lost with the connection.
  const std::int64_t settled = counts_.inserted + counts_.failed - settledBefore;
  counts_.failed += static_cast<std::int64_t>(chunk.rowNumbers.size()) - settled;
  const std::lock_guard<std::mutex> lock(mutex_);
  connectionLost_ = true;
}

bool PgCopyLoad::send(const Chunk& chunk, std::size_t first, std::size_t last) {
  if (first >= last) return true;
  Status status = connection_.exec("BEGIN");
  if (status.ok()) status = connection_.startCopy(copySql_);
  if (status.ok()) {
    // The rows in pieces of at most 1 MiB; a failed piece ends the COPY.
    constexpr std::size_t kPiece = 1u << 20;
    const std::size_t end = chunk.rowStarts[last];
    // At most 1 MiB goes into each putCopy, so 2.5 MiB goes as 1, 1 and 0.5 MiB; the loop stops at
    // the first failed piece.
    for (std::size_t at = chunk.rowStarts[first]; at < end && status.ok(); at += kPiece) {
      status = connection_.putCopy(std::string_view(chunk.text).substr(at, std::min(kPiece, end - at)));
    }
    // The COPY is ended even after a failed piece, but the first error is the one kept.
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
    log_.write(caption_ + " row " + std::to_string(chunk.rowNumbers[first]) +
               " was not loaded: " + status.message());
    return true;
  }
  // Rows [0,5) split into [0,2) and [2,5); the second half is sent only if the first kept the
  // connection.
  const std::size_t middle = first + (last - first) / 2;
  return send(chunk, first, middle) && send(chunk, middle, last);
}

}  // namespace kestrel

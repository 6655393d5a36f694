// Loading a table's rows into PostgreSQL with COPY ... FROM STDIN. The reading
// threads turn their rows into COPY text themselves; the rows go to the server
// in chunks, each its own transaction, so memory stays flat however large the
// table, and a thread of their own sends them, so the next chunk fills while
// the server takes one. A chunk the server refuses is sent again in halves until the rows it
// refuses are alone: those are skipped and logged, every other row goes in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/postgres_connection.h"
#include "engine/table_rows.h"
#include "export/postgres_copy_text.h"
#include "log/event_log.h"

namespace kestrel {

struct PgLoadCounts {
  std::int64_t rows = 0;       // rows the read gave
  std::int64_t inserted = 0;   // rows the server took
  std::int64_t failed = 0;     // rows the server refused (skipped, logged)
  std::int64_t nullCells = 0;  // cells written NULL: PostgreSQL cannot hold the value
};

class PgCopyLoad : public RowBatchSink {
 public:
  // Rows go into table (a qualified, quoted name) whose columns are columns,
  // in order. caption names the table in log lines.
  PgCopyLoad(PgConnection& connection, std::string table, std::vector<PgColumn> columns,
             std::string caption, const EventLog& log);
  ~PgCopyLoad() override;

  std::unique_ptr<RunOutput> startRun() const override;
  bool takeRun(RunOutput& run) override;
  // Sends the rows still held and waits for the server's last answer. False
  // when the connection failed outright (every row not sent is then counted
  // as failed).
  bool finish();

  // After finish.
  const PgLoadCounts& counts() const { return counts_; }
  // Why the load stopped, when it did (the connection was lost).
  const std::string& stopReason() const { return stopReason_; }

  // A chunk holds at most this many rows or about this many bytes.
  static constexpr std::size_t kChunkRows = 100000;
  static constexpr std::size_t kChunkBytes = 32u << 20;

 private:
  // Rows' COPY text end to end, where each row starts (and one past the
  // last), and each row's number in the table.
  struct Chunk {
    std::string text;
    std::vector<std::size_t> rowStarts{0};
    std::vector<std::int64_t> rowNumbers;
    void clear();
  };
  // Hands the gathered chunk to the sender, once it is done with the one
  // before; false when the connection is gone.
  bool handOver();
  void senderLoop();
  // Sends rows [first, last) of chunk as one transaction; on refusal, the
  // halves. False when the connection itself is gone.
  bool send(const Chunk& chunk, std::size_t first, std::size_t last);
  void sendWhole(const Chunk& chunk);

  PgConnection& connection_;
  std::string table_;
  std::vector<PgColumn> columns_;
  std::string copySql_;
  std::string caption_;
  const EventLog& log_;
  PgLoadCounts counts_;
  std::string stopReason_;

  // The chunk being gathered on the caller's thread, and the one the sender
  // thread is sending: while the server takes one, the next fills.
  Chunk gathering_;
  Chunk sending_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool chunkWaiting_ = false;  // sending_ holds a chunk not yet sent
  bool ending_ = false;
  bool connectionLost_ = false;
  std::thread sender_;
};

}  // namespace kestrel

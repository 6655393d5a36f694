// Reading a table's listed blocks into a sink of decoded rows, in the order
// of the list, with as many threads as asked: each takes the next run of
// blocks, and runs are handed over in list order however they finish, so the
// output is the same for every number of jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/byte_buffer.h"
#include "common/status.h"
#include "datafile/byte_reader.h"
#include "datafile/datafile_set.h"
#include "engine/table_to_read.h"
#include "log/event_log.h"
#include "rows/decoded_row.h"
#include "rows/read_log_words.h"
#include "rows/lob_store.h"
#include "rows/read_report.h"

namespace kestrel {

// What a reading thread makes of one run's rows (text lines, kept rows, …).
class RunOutput {
 public:
  virtual ~RunOutput() = default;
  virtual void addRow(const DecodedRow& row) = 0;
  // A row of a dictionary table while the dictionary loads (see
  // RowReadSettings::dictionary).
  virtual void addDictionaryRow(const DecodedRow& row) { addRow(row); }
  // A dump-file row record (see RowReadSettings::dumpRecords).
  virtual void addRecord(Bytes) {}
  // The run's dump records, when the walker may append them there itself.
  virtual ByteBuffer* recordBuffer() { return nullptr; }
  // Empties the output, once handed over, for another run, keeping its
  // buffers; false when it cannot be reused (a new one is started instead).
  virtual bool emptyForReuse() { return false; }
};

// Where the rows go, in table order, a run of blocks at a time: each run's
// rows are turned into its output on the thread that read them, and the
// outputs are handed over in list order on the caller's thread.
class RowBatchSink {
 public:
  virtual ~RowBatchSink() = default;
  // A new, empty output for one run; called from several threads at once.
  virtual std::unique_ptr<RunOutput> startRun() const = 0;
  // The next run's output, in list order. Returning false stops the read:
  // nothing after this run is handed over.
  virtual bool takeRun(RunOutput& run) = 0;
};

// A run output that keeps the decoded rows.
class KeptRows : public RunOutput {
 public:
  std::vector<DecodedRow> rows;
  void addRow(const DecodedRow& row) override { rows.push_back(row); }
  bool emptyForReuse() override {
    rows.clear();
    return true;
  }
};

// A sink that keeps every row, in table order.
class KeptRowsSink : public RowBatchSink {
 public:
  std::vector<DecodedRow> rows;
  std::unique_ptr<RunOutput> startRun() const override { return std::make_unique<KeptRows>(); }
  bool takeRun(RunOutput& run) override {
    auto& kept = static_cast<KeptRows&>(run).rows;
    rows.insert(rows.end(), std::make_move_iterator(kept.begin()),
                std::make_move_iterator(kept.end()));
    return true;
  }
};

struct RowReadSettings {
  int jobs = 1;  // threads reading blocks; 1 reads on the caller's
  // Blocks in a run (0: 64). Runs are the unit of hand-over, progress and
  // stopping: a window that lets the user stop a read after any block reads
  // in runs of 1.
  std::size_t runBlocks = 0;
  char decimalSeparator = '.';  // of NUMBER texts
  bool salvage = false;         // take whole rows of blocks whose checksum fails
  bool wholeRowsOnly = false;   // leave out (and count) rows with lost values
  // Deleted rows whose bytes are still whole instead of the live rows.
  bool deletedRows = false;
  // Global indexes of blocks passed over on request, in ascending order.
  std::vector<std::int64_t> passOverBlocks;
  // The words of the read's log lines, in the language the face shows.
  ReadLogWords logWords;
  // Called on the caller's thread after each run with blocks done and total.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  // Asked on the caller's thread before each run is handed over (a page
  // read: before each block); true ends the read there.
  std::function<bool()> stop;
  // Rows as dump-file records (the stored bytes) instead of decoded texts.
  bool dumpRecords = false;
  // While the dictionary loads: the dictionary tables' rows go to
  // addDictionaryRow (none = every row goes to addRow).
  const Dictionary* dictionary = nullptr;
  // The table's out-of-row LOBs, from a store the caller keeps for the table
  // (MakeTableLobStore), say across the pages of a grid; none = a store is
  // made for this read alone.
  const LobStore* lobs = nullptr;
};

// The store of a table's out-of-row LOBs (its LOB indexes read once); none
// for a table without LOB segments.
std::unique_ptr<LobStore> MakeTableLobStore(const DatafileSet& files, const TableToRead& table,
                                            const EventLog& log);

// The number of threads the machine runs at once (at least 1).
int DefaultJobs();

// Walks blocks (global indexes from ListTableBlocks) and hands their rows to
// sink in list order. What the walk counts (blocks by verdict, rows, pieces,
// undecodable values) is added to report; a block that cannot be read is
// logged and counted, and the read goes on. kStopped when the sink or
// settings.stop ended the read before the list's end.
Status ReadTableRows(const DatafileSet& files, const TableToRead& table,
                     std::span<const std::int64_t> blocks, const RowReadSettings& settings,
                     const EventLog& log, ReadReport& report, RowBatchSink& sink);

// A table read a page at a time, as the window shows it: a page takes whole
// blocks, one after another, until it holds more than kPageRows rows or the
// block list ends, so every row is on exactly one page.
inline constexpr int kPageRows = 5000;

// Reads blocks[from..] into rows (appended) until the page is full (more
// than kPageRows rows), the list ends or settings.stop says so; returns the
// position in blocks of the first block not read. What the walk counts goes
// to report, as in ReadTableRows.
std::size_t ReadTablePage(const DatafileSet& files, const TableToRead& table,
                          std::span<const std::int64_t> blocks, std::size_t from,
                          const RowReadSettings& settings, const EventLog& log,
                          ReadReport& report, std::vector<DecodedRow>& rows);

}  // namespace kestrel

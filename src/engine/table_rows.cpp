#include "engine/table_rows.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/lob_store.h"
#include "rows/charset_converter.h"
#include "rows/row_sink.h"
#include "rows/row_walker.h"

namespace kestrel {
namespace {

// Blocks per run: enough to keep a thread busy between hand-overs, few
// enough that the runs waiting for their turn hold little memory.
constexpr std::size_t kRunBlocks = 64;
// Runs read ahead of the one being handed over, per job.
constexpr std::size_t kRunsAheadPerJob = 4;
// Blocks read in one go when the list holds them one after another.
constexpr std::size_t kReadAheadBlocks = 64;

// Passes the walker's rows to one run's output.
class RunSink : public RowSink {
 public:
  explicit RunSink(RunOutput& output) : output_(output) {}
  void addGridRow(const DecodedRow& row) override { output_.addRow(row); }
  void storeDictionaryRow(std::int32_t, const DecodedRow& row) override {
    output_.addDictionaryRow(row);
  }
  void appendDumpRecord(Bytes record) override { output_.addRecord(record); }
  ByteBuffer* dumpRecordBuffer() override { return output_.recordBuffer(); }

 private:
  RunOutput& output_;
};

// Outputs handed over and emptied, kept for later runs: a run's buffers are
// then allocated once per read rather than given back and touched afresh
// for every run.
class SpareOutputs {
 public:
  explicit SpareOutputs(const RowBatchSink& sink) : sink_(sink) {}

  std::unique_ptr<RunOutput> take() {
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<RunOutput> output = std::move(spare_.back());
        spare_.pop_back();
        return output;
      }
    }
    return sink_.startRun();
  }

  void giveBack(std::unique_ptr<RunOutput> output) {
    if (!output || !output->emptyForReuse()) return;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(output));
  }

 private:
  const RowBatchSink& sink_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RunOutput>> spare_;
};

// One thread's reader: its own character-set converter (iconv handles are
// not shared between threads) and its own counts.
class RunReader {
 public:
  RunReader(const DatafileSet& files, const TableToRead& table, const RowReadSettings& settings,
            const EventLog& log, const LobStore* lobs)
      : table_(table), log_(log), charsets_(CharsetConverter::BuiltIn()) {
    context_.files = &files;
    context_.columns = table.columns;
    context_.rowColumnsAtMost = table.columnsAsStored ? table.columns.size() : 0;
    context_.decode = DecodeContext{files.order(), settings.decimalSeparator, &charsets_, lobs};
    context_.passOverBlocks = settings.passOverBlocks;
    context_.log = &log;
    context_.logWords = settings.logWords;
    context_.report = &report_;
    context_.salvage = settings.salvage;
    context_.wholeRowsOnly = settings.wholeRowsOnly;
    context_.overflowDataObjectNo = table.overflowDataObjectNo;
    context_.deletedRows = settings.deletedRows;
    context_.dumpRecords = settings.dumpRecords;
    context_.dictionaryRows = settings.dictionary != nullptr;
    context_.dictionary = settings.dictionary;
  }
  // The walk context points into the reader itself.
  RunReader(const RunReader&) = delete;
  RunReader& operator=(const RunReader&) = delete;

  // The output of blocks (list positions first on), in an output from outputs.
  std::unique_ptr<RunOutput> read(std::span<const std::int64_t> blocks, std::size_t first,
                                  SpareOutputs& outputs) {
    std::unique_ptr<RunOutput> output = outputs.take();
    RunSink sink(*output);
    context_.sink = &sink;
    ReadAheadBlocks ahead;
    context_.readAhead = &ahead;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (!ahead.holds(blocks[i])) ahead = ReadBlocksAhead(*context_.files, blocks, i, readBuffer());
      // A partitioned table's blocks carry their own segment's data object.
      const std::int32_t dataObjectNo = table_.dataObjectAt(first + i);
      const std::int32_t result =
          table_.indexOrganized ? ReadIotBlockRows(context_, table_.objectNo, dataObjectNo,
                                                   blocks[i], table_.tableIndex)
                                : ReadTableBlockRows(context_, table_.objectNo, dataObjectNo,
                                                     blocks[i], table_.tableIndex);
      if (result != 0) {
        log_.write(context_.logWords.dataPage + std::to_string(first + i) +
                   context_.logWords.getDataError);
      }
    }
    context_.sink = nullptr;
    context_.readAhead = nullptr;
    return output;
  }

  const ReadReport& counts() const { return report_; }

 private:
  // Room for a whole run of consecutive blocks, allocated on first use.
  std::span<std::uint8_t> readBuffer() {
    const auto blockSize = static_cast<std::size_t>(std::max(context_.files->blockSize, 0));
    if (readBuffer_.empty()) readBuffer_.resize(kReadAheadBlocks * blockSize);
    return readBuffer_;
  }

  const TableToRead& table_;
  const EventLog& log_;
  CharsetConverter charsets_;
  ReadReport report_;
  WalkContext context_;
  std::vector<std::uint8_t> readBuffer_;
};

std::span<const std::int64_t> Run(std::span<const std::int64_t> blocks, std::size_t run,
                                  std::size_t runBlocks) {
  const std::size_t first = run * runBlocks;
  return blocks.subspan(first, std::min(runBlocks, blocks.size() - first));
}

bool ReadOnCallersThread(RunReader& reader, std::span<const std::int64_t> blocks, std::size_t runs,
                         std::size_t runBlocks, const RowReadSettings& settings,
                         RowBatchSink& sink) {
  SpareOutputs outputs(sink);
  for (std::size_t run = 0; run < runs; ++run) {
    std::unique_ptr<RunOutput> output =
        reader.read(Run(blocks, run, runBlocks), run * runBlocks, outputs);
    if ((settings.stop && settings.stop()) || !sink.takeRun(*output)) return false;
    outputs.giveBack(std::move(output));
    if (settings.progress) {
      settings.progress(static_cast<std::int64_t>(std::min(blocks.size(), (run + 1) * runBlocks)),
                        static_cast<std::int64_t>(blocks.size()));
    }
  }
  return true;
}

// Runs finished by the threads and not yet handed over, by run number.
class FinishedRuns {
 public:
  explicit FinishedRuns(std::size_t ahead) : ahead_(ahead) {}

  // The next run a thread should read; nullopt when all are taken or the
  // read stopped. Waits while too many runs are ahead of the hand-over.
  std::optional<std::size_t> take(std::size_t runs) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || next_ >= runs || next_ < handed_ + ahead_; });
    if (stopped_ || next_ >= runs) return std::nullopt;
    return next_++;
  }

  void finish(std::size_t run, std::unique_ptr<RunOutput> output) {
    std::lock_guard lock(mutex_);
    done_[run - handed_] = std::move(output);
    changed_.notify_all();
  }

  // Waits for run handed_ and gives its output.
  std::unique_ptr<RunOutput> nextInOrder() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_.front() != nullptr; });
    std::unique_ptr<RunOutput> output = std::move(done_.front());
    done_.pop_front();
    done_.emplace_back();
    ++handed_;
    changed_.notify_all();
    return output;
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  const std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;    // the next run to give a thread
  std::size_t handed_ = 0;  // the next run to hand to the sink
  std::deque<std::unique_ptr<RunOutput>> done_ = std::deque<std::unique_ptr<RunOutput>>(ahead_);
  bool stopped_ = false;
};

}  // namespace

namespace {

// The store of the table's out-of-row LOBs for one read; none when the
// caller keeps one (settings.lobs), for a table without LOB segments and for
// dump records (which keep LOB columns NULL).
std::unique_ptr<LobStore> MakeLobStore(const DatafileSet& files, const TableToRead& table,
                                       const RowReadSettings& settings, const EventLog& log) {
  if (settings.lobs != nullptr || settings.dumpRecords) return nullptr;
  return MakeTableLobStore(files, table, log);
}

// The store a read uses: the caller's, else the one made for it.
const LobStore* StoreOf(const RowReadSettings& settings, const std::unique_ptr<LobStore>& made) {
  return settings.dumpRecords ? nullptr : settings.lobs != nullptr ? settings.lobs : made.get();
}

}  // namespace

std::unique_ptr<LobStore> MakeTableLobStore(const DatafileSet& files, const TableToRead& table,
                                            const EventLog& log) {
  if (table.lobs.empty()) return nullptr;
  return std::make_unique<SegmentLobStore>(files, table, log);
}

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

namespace {

Status ReadEnd(bool whole, const ReadReport& report) {
  if (whole) return Status::Ok();
  return Status(StatusCode::kStopped, report.table + ": the read was stopped before the end");
}

}  // namespace

Status ReadTableRows(const DatafileSet& files, const TableToRead& table,
                     std::span<const std::int64_t> blocks, const RowReadSettings& settings,
                     const EventLog& log, ReadReport& report, RowBatchSink& sink) {
  const LogBatch batch(log);  // a line per block
  const std::unique_ptr<LobStore> lobs = MakeLobStore(files, table, settings, log);
  const std::size_t runBlocks = settings.runBlocks > 0 ? settings.runBlocks : kRunBlocks;
  const std::size_t runs = (blocks.size() + runBlocks - 1) / runBlocks;
  const std::size_t jobs =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(1, settings.jobs)), runs);
  if (jobs <= 1) {
    RunReader reader(files, table, settings, log, StoreOf(settings, lobs));
    const bool whole = ReadOnCallersThread(reader, blocks, runs, runBlocks, settings, sink);
    report.addWalkCounts(reader.counts());
    return ReadEnd(whole, report);
  }

  FinishedRuns finished(jobs * kRunsAheadPerJob);
  SpareOutputs outputs(sink);
  std::vector<std::unique_ptr<RunReader>> readers;
  for (std::size_t j = 0; j < jobs; ++j) {
    readers.push_back(
        std::make_unique<RunReader>(files, table, settings, log, StoreOf(settings, lobs)));
  }
  std::vector<std::thread> threads;
  for (const auto& reader : readers) {
    threads.emplace_back([&finished, &outputs, reader = reader.get(), blocks, runs, runBlocks] {
      while (const std::optional<std::size_t> run = finished.take(runs)) {
        finished.finish(*run,
                        reader->read(Run(blocks, *run, runBlocks), *run * runBlocks, outputs));
      }
    });
  }
  bool whole = true;
  for (std::size_t run = 0; run < runs; ++run) {
    std::unique_ptr<RunOutput> output = finished.nextInOrder();
    if ((settings.stop && settings.stop()) || !sink.takeRun(*output)) {
      whole = false;
      break;
    }
    outputs.giveBack(std::move(output));
    if (settings.progress) {
      settings.progress(static_cast<std::int64_t>(std::min(blocks.size(), (run + 1) * runBlocks)),
                        static_cast<std::int64_t>(blocks.size()));
    }
  }
  finished.stop();
  for (std::thread& thread : threads) thread.join();
  for (const auto& reader : readers) report.addWalkCounts(reader->counts());
  return ReadEnd(whole, report);
}

std::size_t ReadTablePage(const DatafileSet& files, const TableToRead& table,
                          std::span<const std::int64_t> blocks, std::size_t from,
                          const RowReadSettings& settings, const EventLog& log,
                          ReadReport& report, std::vector<DecodedRow>& rows) {
  // The page ends at a block boundary: blocks go one at a time, on the
  // caller's thread.
  const LogBatch batch(log);
  const std::unique_ptr<LobStore> lobs = MakeLobStore(files, table, settings, log);
  RunReader reader(files, table, settings, log, StoreOf(settings, lobs));
  const KeptRowsSink source;  // only its runs' kind of output is used
  SpareOutputs outputs(source);
  const std::size_t start = rows.size();
  std::size_t next = from;
  while (next < blocks.size()) {
    if (settings.stop && settings.stop()) break;
    const std::unique_ptr<RunOutput> output = reader.read(blocks.subspan(next, 1), next, outputs);
    auto& kept = static_cast<KeptRows&>(*output).rows;
    rows.insert(rows.end(), std::make_move_iterator(kept.begin()),
                std::make_move_iterator(kept.end()));
    ++next;
    // A full page is shown at once; progress is told for the blocks before it.
    if (rows.size() - start > static_cast<std::size_t>(kPageRows)) break;
    if (settings.progress) {
      settings.progress(static_cast<std::int64_t>(next), static_cast<std::int64_t>(blocks.size()));
    }
  }
  report.addWalkCounts(reader.counts());
  return next;
}

}  // namespace kestrel

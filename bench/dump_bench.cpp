// Writes the export dump of a large builder-made table (mixed column types)
// and, in the same run, walks and decodes the same blocks as the grid would:
// in dump mode the walker copies the stored bytes and does no decoding. Prints
// MiB of blocks per second, rows per second and the dump's size for both.
//
// usage: bench_dump DIR [SIZE_MIB]   (default 1024 MiB; the table is built once
// and reused; the dump is written to DIR/T.dmp)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "datafile/datafile_set.h"
#include "export/dump_file.h"
#include "export/table_dump.h"
#include "i18n/message_table.h"
#include "mixed_table_file.h"
#include "rows/row_walker.h"
#include "shell/workspace.h"

namespace {

using bench::Clock;
using bench::Seconds;
// These must match what WriteMixedTableFile wrote, because the walk passes this object number and
// starts at this block.
constexpr std::uint32_t kDataObject = bench::kMixedTableDataObject;
constexpr std::uint32_t kFirstDataBlock = bench::kMixedTableFirstBlock;
constexpr int kRounds = 3;

// Counts each row on whichever path the walker sends it and keeps nothing.
class CountingSink : public kestrel::RowSink {
 public:
  std::uint64_t rows = 0;
  void addGridRow(const kestrel::DecodedRow&) override { ++rows; }
  void storeDictionaryRow(std::int32_t, const kestrel::DecodedRow&) override { ++rows; }
  void appendDumpRecord(kestrel::Bytes) override { ++rows; }
};

// Writes each dump record to the file, counting them.
class CountingDumpSink : public kestrel::RowSink {
 public:
  // Holds a reference, so the DumpFile must outlive the sink.
  explicit CountingDumpSink(kestrel::DumpFile& file) : file_(file) {}
  std::uint64_t rows = 0;
  void addGridRow(const kestrel::DecodedRow&) override {}
  void storeDictionaryRow(std::int32_t, const kestrel::DecodedRow&) override {}
  void appendDumpRecord(kestrel::Bytes record) override {
    ++rows;
    file_.write(record);
  }

 private:
  kestrel::DumpFile& file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_dump DIR [SIZE_MIB]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const unsigned sizeMiB = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  // The size is part of the file name, so each size is built once and kept, e.g. DIR/walk1024.dbf.
  const std::string path = dir + "/walk" + std::to_string(sizeMiB) + ".dbf";
  std::filesystem::create_directories(dir);
  if (!std::filesystem::exists(path)) bench::WriteMixedTableFile(path, sizeMiB);

  kestrel::Workspace ws(kestrel::EventLog(dir + "/log"), kestrel::Settings{});
  ws.messages = kestrel::BuildEnglishMessages();
  // The table's file is opened as the set's only datafile, which makes it index 0 in dataFiles and
  // in the walk.
  if (kestrel::OpenSystemFile(ws.files, path).outcome != kestrel::OpenOutcome::kOk) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  // No dictionary is read, so the columns and character sets the walker and the dump head need are
  // filled in by hand.
  ws.table.columns = bench::MixedTableColumns();
  ws.nlsCharacterSet = "AL32UTF8";
  ws.nlsNcharCharacterSet = "AL16UTF16";
  ws.charsetTable = {"873|AL32UTF8|", "2000|AL16UTF16|"};

  const std::int64_t blocks = ws.files.dataFiles[0].blockCount;
  // Counts every block, header blocks included: 1024 MiB gives 131072 blocks of 8192 bytes, which
  // is 1024 MiB again.
  const double mib = static_cast<double>(blocks) * ws.files.blockSize / (1 << 20);
  // Each call builds a fresh context, so the walk-only and dump passes share nothing but the files
  // and columns.
  const auto walk = [&](kestrel::RowSink& sink, bool dumpRecords) {
    kestrel::WalkContext context;
    context.files = &ws.files;
    context.columns = ws.table.columns;
    context.decode.charsets = &ws.charsets;
    context.dumpRecords = dumpRecords;
    context.sink = &sink;
    // Blocks below kFirstDataBlock are header blocks and hold no rows.
    for (std::int64_t g = kFirstDataBlock; g < blocks; ++g) {
      kestrel::ReadTableBlockRows(context, 0, kDataObject, g, 0);
    }
  };

  // Starting at 1e9 lets the first round's time become the minimum.
  double bestWalk = 1e9, bestDump = 1e9;
  std::uint64_t walkRows = 0, dumpRows = 0, dumpBytes = 0;
  const std::string dumpPath = dir + "/T.dmp";
  for (int round = 0; round < kRounds; ++round) {
    CountingSink counter;
    auto start = Clock::now();
    walk(counter, false);
    bestWalk = std::min(bestWalk, Seconds(start));
    walkRows = counter.rows;

    // The dump's time includes creating T.dmp anew, writing its head, the walk and the trailer, so
    // both figures cover the same blocks but the dump carries the file's setup too.
    start = Clock::now();
    auto created = kestrel::DumpFile::Create(dumpPath);
    if (!created.ok()) {
      std::fprintf(stderr, "%s\n", created.status().message().c_str());
      return 1;
    }
    kestrel::DumpFile& file = *created.value();
    kestrel::WriteDumpHead(file, "T", ws.table.columns, ws, ws.charsetTable, ws.log);
    CountingDumpSink dumpSink(file);
    walk(dumpSink, true);
    kestrel::WriteDumpTrailer(file);
    bestDump = std::min(bestDump, Seconds(start));
    // Checked once per round, after the trailer, so a failed write anywhere in the round stops the
    // benchmark before its size is reported; the round's time has already been counted by then.
    if (file.failed()) {
      std::fprintf(stderr, "%s\n", file.error().c_str());
      return 1;
    }
    // Rows and bytes come from the last round, which writes the same blocks as every other round.
    dumpBytes = file.bytesWritten();
    dumpRows = dumpSink.rows;
  }
  std::printf("file: %.0f MiB, %lld blocks, %llu rows\n", mib, static_cast<long long>(blocks),
              static_cast<unsigned long long>(walkRows));
  // Throughput is measured over all blocks of the file, the header blocks included.
  std::printf("walk and decode:     %.0f MiB/s, %.2f million rows/s (%.3f s, best of %d)\n",
              mib / bestWalk, static_cast<double>(walkRows) / bestWalk / 1e6, bestWalk, kRounds);
  std::printf("dump (write T.dmp):  %.0f MiB/s, %.2f million rows/s (%.3f s, best of %d), "
              "%llu rows, %.0f MiB written\n",
              mib / bestDump, static_cast<double>(dumpRows) / bestDump / 1e6, bestDump, kRounds,
              static_cast<unsigned long long>(dumpRows), static_cast<double>(dumpBytes) / (1 << 20));
  // Above 1 the dump is slower than the plain walk, e.g. 2.4 s against 1.2 s prints 2.00.
  std::printf("dump / walk time: %.2f\n", bestDump / bestWalk);
  return 0;
}

// Walks every block of a large builder-made table (mixed column types) with the
// table walker into a counting sink, and a plain sequential read of the same
// file in the same run (page cache warm). Prints rows per second, MB of blocks
// per second, and the ratio of the two throughputs.
//
// usage: bench_row_walk DIR [SIZE_MIB] [--log]   (default 1024 MiB; the file is
// built once and reused; --log writes the per-block log line to DIR/log)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <kestrel/value_text.h>

#include "bench_clock.h"
#include "datafile/datafile_set.h"
#include "datafile/read_only_file.h"
#include "mixed_table_file.h"
#include "rows/charset_converter.h"
#include "rows/row_walker.h"

namespace {

using bench::Clock;
using bench::Seconds;
constexpr std::uint32_t kDataObject = bench::kMixedTableDataObject;
constexpr std::uint32_t kFirstDataBlock = bench::kMixedTableFirstBlock;
constexpr int kRounds = 3;

class CountingSink : public kestrel::RowSink {
 public:
  std::uint64_t rows = 0;
  std::uint64_t textBytes = 0;
  void addGridRow(const kestrel::DecodedRow& row) override {
    ++rows;
    // Every value's display text, as the grid makes it: into one buffer
    // reused from value to value.
    for (const kestrel::Value& value : row) {
      text_.clear();
      kestrel::AppendValueText(text_, value);
      textBytes += text_.size();
    }
  }
  void storeDictionaryRow(std::int32_t, const kestrel::DecodedRow& row) override {
    addGridRow(row);
  }
  void appendDumpRecord(kestrel::Bytes) override { ++rows; }

 private:
  std::string text_;
};

double PlainRead(const std::string& path) {
  auto file = kestrel::ReadOnlyFile::Open(path);
  if (!file.ok()) std::exit(1);
  std::vector<std::uint8_t> buffer(1 << 20);
  const auto start = Clock::now();
  unsigned sum = 0;
  for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(buffer.size())) {
    const std::size_t n = file.value().readAt(offset, buffer);
    for (std::size_t i = 0; i < n; i += 8192) sum += buffer[i];
    if (n < buffer.size()) break;
  }
  const double seconds = Seconds(start);
  if (sum == 1) std::printf(" ");  // keeps the loop from being optimised away
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_row_walk DIR [SIZE_MIB] [--log]\n");
    return 2;
  }
  const std::string dir = argv[1];
  unsigned sizeMiB = 1024;
  bool withLog = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0) withLog = true;
    else sizeMiB = static_cast<unsigned>(std::atoi(argv[i]));
  }
  const std::string path = dir + "/walk" + std::to_string(sizeMiB) + ".dbf";
  std::filesystem::create_directories(dir);
  if (!std::filesystem::exists(path)) bench::WriteMixedTableFile(path, sizeMiB);

  kestrel::DatafileSet set;
  if (kestrel::OpenSystemFile(set, path).outcome != kestrel::OpenOutcome::kOk) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  const auto columns = bench::MixedTableColumns();
  const kestrel::EventLog log(dir + "/log");
  const kestrel::CharsetConverter charsets = kestrel::CharsetConverter::BuiltIn();
  CountingSink sink;
  kestrel::WalkContext context;
  context.files = &set;
  context.columns = columns;
  context.decode.charsets = &charsets;
  context.log = withLog ? &log : nullptr;
  context.sink = &sink;

  const std::int64_t blocks = set.dataFiles[0].blockCount;
  const double mib = static_cast<double>(blocks) * set.blockSize / (1 << 20);
  PlainRead(path);  // warm the page cache
  double bestRead = 1e9, bestWalk = 1e9;
  std::uint64_t rows = 0, textBytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    bestRead = std::min(bestRead, PlainRead(path));
    sink = CountingSink();
    const auto start = Clock::now();
    for (std::int64_t g = kFirstDataBlock; g < blocks; ++g) {
      kestrel::ReadTableBlockRows(context, 0, kDataObject, g, 0);
    }
    bestWalk = std::min(bestWalk, Seconds(start));
    rows = sink.rows;
    textBytes = sink.textBytes;
  }
  std::printf("file: %.0f MiB, %lld blocks, %llu rows, %.0f MiB of text%s\n", mib,
              static_cast<long long>(blocks), static_cast<unsigned long long>(rows),
              static_cast<double>(textBytes) / (1 << 20), withLog ? ", log on" : ", log off");
  std::printf("plain sequential read: %.0f MiB/s (%.3f s, best of %d)\n", mib / bestRead,
              bestRead, kRounds);
  std::printf("walk and decode:       %.0f MiB/s, %.2f million rows/s (%.3f s, best of %d)\n",
              mib / bestWalk, static_cast<double>(rows) / bestWalk / 1e6, bestWalk, kRounds);
  std::printf("walk / plain read: %.1f%%\n", 100.0 * bestRead / bestWalk);
  return 0;
}

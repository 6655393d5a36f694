// Times the full block-map scan of a large datafile against a plain sequential
// read of the same file in the same run, page cache warm, and prints both
// throughputs, their ratio and what the map costs per block.
//
// usage: bench_block_map_scan DIR [SIZE_MIB]   (default 2048; the files are
// built with the datafile builder on the first run and reused afterwards)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "datafile/block_map_scan.h"
#include "datafile/datafile_set.h"
#include "datafile/read_only_file.h"
#include "oragen/bench_database.h"

namespace {

using bench::Clock;
using bench::Seconds;
constexpr int kRounds = 3;

// Reads the whole file in 1 MiB pieces; the checksum keeps the reads honest.
unsigned PlainRead(const std::string& path) {
  auto file = kestrel::ReadOnlyFile::Open(path);
  if (!file.ok()) {
    std::fprintf(stderr, "%s\n", file.status().message().c_str());
    std::exit(1);
  }
  file.value().adviseSequential();
  std::vector<std::uint8_t> buffer(1 << 20);
  unsigned sum = 0;
  for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(buffer.size())) {
    const std::size_t n = file.value().readAt(offset, buffer);
    for (std::size_t i = 0; i < n; i += 8192) sum += buffer[i];
    if (n < buffer.size()) break;
  }
  return sum;
}

struct MapCost {
  std::size_t entries = 0;
  double bytesPerBlock = 0;
};

MapCost Scan(const std::string& systemPath, const std::string& benchPath) {
  kestrel::DatafileSet set;
  if (kestrel::OpenSystemFile(set, systemPath).outcome != kestrel::OpenOutcome::kOk ||
      kestrel::OpenUserFiles(set, {benchPath}).outcome != kestrel::OpenOutcome::kOk) {
    std::fprintf(stderr, "cannot open %s\n", benchPath.c_str());
    std::exit(1);
  }
  kestrel::ScanBlockMap(set, 1, false, kestrel::ScanOptions{true}, kestrel::ScanEvents{});
  const auto& map = set.dataFiles[1].blockMap;
  return {map.size(), static_cast<double>(map.capacity() * sizeof(map[0])) /
                          static_cast<double>(std::max<std::size_t>(map.size(), 1))};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_block_map_scan DIR [SIZE_MIB]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const unsigned sizeMiB = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2048;
  const std::string systemPath = dir + "/system01.dbf";
  const std::string benchPath = dir + "/bench01.dbf";
  const auto wanted = static_cast<std::uintmax_t>(sizeMiB) << 20;
  std::error_code error;
  const auto size = std::filesystem::file_size(benchPath, error);
  if (error || size + (1 << 20) < wanted || size > wanted + (8 << 20)) {
    std::printf("building %s (%u MiB) ...\n", benchPath.c_str(), sizeMiB);
    oragen::WriteBenchDatabase(dir, sizeMiB);
  }
  const double mib = static_cast<double>(std::filesystem::file_size(benchPath)) / (1 << 20);

  PlainRead(benchPath);  // warm the page cache
  double bestRead = 1e9, bestScan = 1e9;
  MapCost cost;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    PlainRead(benchPath);
    bestRead = std::min(bestRead, Seconds(start));
    start = Clock::now();
    cost = Scan(systemPath, benchPath);
    bestScan = std::min(bestScan, Seconds(start));
  }
  std::printf("file: %.0f MiB\n", mib);
  std::printf("plain sequential read: %.0f MiB/s (%.3f s, best of %d)\n", mib / bestRead,
              bestRead, kRounds);
  std::printf("full block-map scan:   %.0f MiB/s (%.3f s, best of %d)\n", mib / bestScan,
              bestScan, kRounds);
  std::printf("scan / plain read: %.1f%%\n", 100.0 * bestRead / bestScan);
  std::printf("block map: %zu entries, %.1f bytes a block\n", cost.entries, cost.bytesPerBlock);
  return 0;
}

// Pages a large table (BENCH.T, mixed column types, default 1 GiB) through
// `kestrel-cli rows --all` as a user would, output to /dev/null, and prints
// rows per second and MiB of blocks per second, to set beside bench_row_walk.
//
// usage: bench_cli_rows DIR [SIZE_MIB]   (the database is built once and reused)
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_clock.h"
#include "oragen/bench_database.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cli_rows DIR [SIZE_MIB]\n");
    return 2;
  }
  const unsigned sizeMiB = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  const std::string dir = std::string(argv[1]) + "/bench-db-" + std::to_string(sizeMiB);
  const std::uint64_t rows = oragen::BenchRowCount(sizeMiB);
  if (!std::filesystem::exists(dir + "/bench01.dbf")) {
    std::printf("building %s (%llu rows) ...\n", dir.c_str(), static_cast<unsigned long long>(rows));
    std::fflush(stdout);
    oragen::WriteBenchDatabase(dir, sizeMiB);
  }
  const double mib =
      static_cast<double>(std::filesystem::file_size(dir + "/bench01.dbf")) / (1 << 20);
  const std::string command = std::string(KESTREL_CLI_PATH) + " rows BENCH.T --all --system '" +
                              dir + "/system01.dbf' --user '" + dir + "/bench01.dbf' > /dev/null";
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = bench::Clock::now();
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "kestrel-cli failed\n");
      return 1;
    }
    best = std::min(best, bench::Seconds(start));
  }
  std::printf("kestrel-cli rows --all: %.0f MiB table, %llu rows in %.2f s: %.0f MiB/s, %.2f "
              "million rows/s (best of 3, output to /dev/null)\n",
              mib, static_cast<unsigned long long>(rows), best, mib / best,
              static_cast<double>(rows) / best / 1e6);
  return 0;
}

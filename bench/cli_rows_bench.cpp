// Reads a large table (BENCH.T of `oragen bench`, mixed column types, default
// 1 GiB) every way a user can, in one run, beside a plain sequential read of
// the same datafile (page cache warm): the engine's walk and decode alone
// (one thread, rows counted), `kestrel-cli rows --all` to TSV and CSV with one
// job and with the default jobs, `kestrel-cli dump` and `kestrel-cli load`
// into an SQLite file. Each figure is the best of three, output to /dev/null
// (the dump and the SQLite file to a scratch folder in memory when there is
// one), with its ratio to the plain read and the command's peak memory.
//
// usage: bench_cli_rows DIR [SIZE_MIB]   (the database is built once and reused)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "datafile/read_only_file.h"
#include "engine/dictionary_load.h"
#include "engine/open_database.h"
#include "engine/table_blocks.h"
#include "engine/table_rows.h"
#include "oragen/bench_database.h"

namespace {

constexpr int kRounds = 3;

// Counts rows; the text is made by the decoder and dropped.
class CountedRun : public kestrel::RunOutput {
 public:
  std::uint64_t rows = 0;
  void addRow(const kestrel::DecodedRow&) override { ++rows; }
};
class CountingSink : public kestrel::RowBatchSink {
 public:
  std::uint64_t rows = 0;
  std::unique_ptr<kestrel::RunOutput> startRun() const override {
    return std::make_unique<CountedRun>();
  }
  bool takeRun(kestrel::RunOutput& run) override {
    rows += static_cast<CountedRun&>(run).rows;
    return true;
  }
};

double PlainRead(const std::string& path) {
  auto file = kestrel::ReadOnlyFile::Open(path);
  if (!file.ok()) std::exit(1);
  std::vector<std::uint8_t> buffer(1 << 20);
  const auto start = bench::Clock::now();
  unsigned sum = 0;
  for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(buffer.size())) {
    const std::size_t n = file.value().readAt(offset, buffer);
    for (std::size_t i = 0; i < n; i += 8192) sum += buffer[i];
    if (n < buffer.size()) break;
  }
  const double seconds = bench::Seconds(start);
  if (sum == 1) std::printf(" ");  // keeps the loop from being optimised away
  return seconds;
}

// The engine alone: the table's block list walked and decoded on one thread.
double WalkAndDecode(const std::string& dir, std::uint64_t& rows) {
  const kestrel::EventLog log(dir + "/log");
  kestrel::LoadedDatabase db;
  kestrel::OpenRequest request;
  request.systemPath = dir + "/system01.dbf";
  request.userPaths = {dir + "/bench01.dbf"};
  std::vector<kestrel::ReadReport> reports;
  if (!kestrel::OpenDatabaseFiles(db, request, log, {}).ok() ||
      !kestrel::LoadDictionaryTables(db, {}, log, {}, reports).ok()) {
    std::fprintf(stderr, "the bench database does not open\n");
    std::exit(1);
  }
  std::optional<kestrel::TableToRead> table;
  for (const kestrel::Trdsysobjects& object : db.dictionary.sysObjects) {
    if (object.name == "T") table = kestrel::FindTableToRead(db.dictionary, object.objNo);
  }
  if (!table) {
    std::fprintf(stderr, "BENCH.T is not in the dictionary\n");
    std::exit(1);
  }
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    kestrel::ReadReport report;
    std::vector<std::int64_t> blocks;
    CountingSink sink;
    const auto start = bench::Clock::now();
    (void)kestrel::ListTableBlocks(db.files, *table, {}, log, report, blocks);
    (void)kestrel::ReadTableRows(db.files, *table, blocks, {}, log, report, sink);
    best = std::min(best, bench::Seconds(start));
    rows = sink.rows;
  }
  return best;
}

struct CommandFigure {
  double seconds = 1e9;
  long peakKiB = 0;
};

// Best of three runs of a shell command, and the largest peak memory of
// the processes it ran.
CommandFigure RunCommand(const std::string& command) {
  CommandFigure figure;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = bench::Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "failed: %s\n", command.c_str());
      std::exit(1);
    }
    figure.seconds = std::min(figure.seconds, bench::Seconds(start));
    figure.peakKiB = std::max(figure.peakKiB, usage.ru_maxrss);
  }
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cli_rows DIR [SIZE_MIB]\n");
    return 2;
  }
  const unsigned sizeMiB = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  const std::string dir = std::string(argv[1]) + "/bench-db-" + std::to_string(sizeMiB);
  const std::uint64_t tableRows = oragen::BenchRowCount(sizeMiB);
  if (!std::filesystem::exists(dir + "/bench01.dbf")) {
    std::printf("building %s (%llu rows) ...\n", dir.c_str(),
                static_cast<unsigned long long>(tableRows));
    std::fflush(stdout);
    oragen::WriteBenchDatabase(dir, sizeMiB);
  }
  const std::string file = dir + "/bench01.dbf";
  const double mib = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);

  PlainRead(file);  // warm the page cache
  double plain = 1e9;
  for (int round = 0; round < kRounds; ++round) plain = std::min(plain, PlainRead(file));
  std::uint64_t rows = 0;
  const double walk = WalkAndDecode(dir, rows);

  const std::string database =
      std::string(" --system '") + dir + "/system01.dbf' --user '" + file + "' ";
  const std::string cli = std::string(KESTREL_CLI_PATH);
  // The dump and the SQLite file go to memory (/dev/shm) when the machine has
  // it: the plain read is from the page cache, and the disk's write-back of
  // hundreds of MiB would otherwise be what the dump figure measures.
  std::error_code noShm;
  const bool inMemory = std::filesystem::is_directory("/dev/shm", noShm);
  const std::string scratch =
      inMemory ? "/dev/shm/kestrel-bench-out-" + std::to_string(getpid()) : dir + "/dump-out";
  std::filesystem::create_directories(scratch);
  const int jobs = kestrel::DefaultJobs();
  struct Line {
    std::string name;
    std::string command;
  };
  const std::vector<Line> lines = {
      {"rows --all TSV, 1 job", cli + " rows" + database + "BENCH.T --all --jobs 1"},
      {"rows --all CSV, 1 job", cli + " rows" + database + "BENCH.T --all --jobs 1 --format csv"},
      {"rows --all TSV, " + std::to_string(jobs) + " jobs",
       cli + " rows" + database + "BENCH.T --all"},
      {"rows --all CSV, " + std::to_string(jobs) + " jobs",
       cli + " rows" + database + "BENCH.T --all --format csv"},
      {"dump, " + std::to_string(jobs) + " jobs",
       cli + " dump" + database + "BENCH.T --dir '" + scratch + "'"},
      // A fresh SQLite file each round: the load creates the table and commits every 5000 rows.
      {"load into SQLite, " + std::to_string(jobs) + " jobs",
       "rm -f '" + scratch + "/load.db' && " + cli + " load" + database + "BENCH.T --db 'sqlite:" +
           scratch + "/load.db'"},
  };

  std::printf("BENCH.T: %.0f MiB datafile, %llu rows; best of %d, page cache warm; output to %s\n",
              mib, static_cast<unsigned long long>(rows), kRounds, scratch.c_str());
  std::printf("%-26s %9s %10s %12s %9s\n", "", "MiB/s", "Mrows/s", "of plain", "peak MiB");
  std::printf("%-26s %9.0f %10s %11.1f%% %9s\n", "plain sequential read", mib / plain, "", 100.0,
              "");
  std::printf("%-26s %9.0f %10.2f %11.1f%% %9s\n", "walk and decode, 1 thread", mib / walk,
              static_cast<double>(rows) / walk / 1e6, 100.0 * plain / walk, "");
  std::fflush(stdout);
  for (const Line& line : lines) {
    const CommandFigure figure = RunCommand(line.command + " >/dev/null 2>&1");
    std::printf("%-26s %9.0f %10.2f %11.1f%% %9.0f\n", line.name.c_str(), mib / figure.seconds,
                static_cast<double>(rows) / figure.seconds / 1e6, 100.0 * plain / figure.seconds,
                static_cast<double>(figure.peakKiB) / 1024);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(scratch);
  return 0;
}

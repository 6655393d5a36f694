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
#include "mixed_rows.h"
#include "oragen/database_builder.h"

namespace {

oragen::DatabaseDef BenchDatabase(std::uint64_t rows, const bench::MixedRows& pools) {
  oragen::DatabaseDef def;
  def.users = {{"SYSTEM", 5}, {"BENCH", 90}};
  def.tablespaces = {{"USERS", 4, true}};
  def.datafiles = {{"bench01.dbf", 4, "USERS", 0}};
  def.props = {{"NLS_CHARACTERSET", "AL32UTF8"},
               {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"},
               {"NLS_RDBMS_VERSION", "11.2.0.4.0"}};
  oragen::TableDef table;
  table.owner = "BENCH";
  table.name = "T";
  table.tablespace = "USERS";
  for (const bench::MixedColumn& mixed : bench::MixedColumns()) {
    oragen::ColumnDef column;
    column.name = mixed.name;
    column.typeNo = mixed.typeNo;
    column.length = mixed.length;
    column.charsetId = mixed.charsetId;
    column.charsetForm = mixed.charsetId ? 1 : 0;
    table.columns.push_back(column);
  }
  table.generatedRows = rows;
  table.makeRow = [&pools](std::uint64_t n) { return pools.row(n); };
  def.tables.push_back(std::move(table));
  return def;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cli_rows DIR [SIZE_MIB]\n");
    return 2;
  }
  const unsigned sizeMiB = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  const std::string dir = std::string(argv[1]) + "/cli-rows-" + std::to_string(sizeMiB);
  const std::uint64_t rows = (std::uint64_t{sizeMiB} << 20) / 8192 * bench::kMixedRowsPerBlock;
  if (!std::filesystem::exists(dir + "/bench01.dbf")) {
    std::printf("building %s (%llu rows) ...\n", dir.c_str(), static_cast<unsigned long long>(rows));
    std::fflush(stdout);
    const bench::MixedRows pools;
    oragen::BuildDatabase(BenchDatabase(rows, pools)).writeTo(dir);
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

// The benchmark database's columns, rows and size.
#include "oragen/bench_database.h"

#include <memory>
#include <stdexcept>

#include "oragen/block_images.h"
#include "oragen/block_packing.h"
#include "oragen/database_builder.h"

namespace oragen {
namespace {

constexpr std::int32_t kWe8MsWin1252 = 178;
constexpr std::int32_t kBenchUser = 90;
constexpr std::uint32_t kBenchFileNo = 4;
constexpr std::uint64_t kBlocksPerMiB = (1 << 20) / kBenchBlockSize;
// Blocks of the file besides sizeMiB MiB: the header area before the first
// segment (8) and as many free at its end.
constexpr std::uint64_t kFileAreaBlocks = 16;
// Blocks of the table's segment that hold no rows: the ASSM segment's two
// bitmap blocks and its header.
constexpr std::uint64_t kSegmentOverheadBlocks = 3;
// Rows packed to measure how many fill a block: every pool place 20 times.
constexpr std::uint64_t kSampleRows = BenchRows::kPoolSize * 20;

ColumnDef Column(const char* name, std::int32_t typeNo, std::int32_t length,
                 std::int32_t charsetId = 0) {
  ColumnDef column;
  column.name = name;
  column.typeNo = typeNo;
  column.length = length;
  column.charsetId = charsetId;
  column.charsetForm = charsetId != 0 ? 1 : 0;
  return column;
}

// Rows a block takes on average around row `from`, packed as the builder packs
// the table.
double RowsPerBlock(const BenchRows& rows, std::uint64_t from) {
  const DatafileLayout design{kBenchBlockSize, false, kBenchFileNo, 0x3FFFFF, true};
  TableFill fill;
  fill.rowCount = kSampleRows;
  fill.makeRow = [&rows, from](std::uint64_t n) { return WholeRow(rows.row(from + n)); };
  return static_cast<double>(kSampleRows) / CountHeapBlocks(design, fill);
}

}  // namespace

std::vector<ColumnDef> BenchColumns() {
  return {Column("ID", typecode::kNumber, 22),
          Column("NAME", typecode::kVarchar2, 120, kAl32Utf8),
          Column("CREATED", typecode::kDate, 7),
          Column("AMOUNT", typecode::kNumber, 22),
          Column("UPDATED", typecode::kTimestamp, 11),
          Column("RATIO", typecode::kBinaryDouble, 8),
          Column("CODE", typecode::kChar, 8, kWe8MsWin1252),
          Column("TAG", typecode::kRaw, 4)};
}

BenchRows::BenchRows() {
  const char* words[] = {"Zhang Wei", "María José",        "Ólafur", "Nguyễn Văn An",
                         "O'Brien",   "Søren Kierkegaard", "李娜",   "Jean-Luc Picard"};
  for (std::size_t i = 0; i < kPoolSize; ++i) {
    const std::string name = std::string(words[i % 8]) + ", customer no. " +
                             std::to_string(i * 7919 % 100000) + " of region " +
                             std::to_string(i % 97);
    names_.push_back(EncodeCharacters(name, kAl32Utf8));
    const DateTime time{1990 + static_cast<int>(i % 35),
                        1 + static_cast<int>(i % 12),
                        1 + static_cast<int>(i % 28),
                        static_cast<int>(i % 24),
                        static_cast<int>(i * 7 % 60),
                        static_cast<int>(i * 13 % 60),
                        static_cast<std::uint32_t>(i * 123457 % 1000000000)};
    dates_.push_back(EncodeDate(time));
    stamps_.push_back(EncodeTimestamp(time, true));
    amounts_.push_back(
        EncodeNumber(std::to_string(i * 37 % 1000000) + "." + std::to_string(10 + i % 90)));
    ratios_.push_back(EncodeBinaryDouble(static_cast<double>(i) / 7.0, Endian::kLittle));
    // Eight characters, as CHAR(8) stores them.
    codes_.push_back(EncodeCharacters("C" + std::to_string(10000000 + i).substr(1), kWe8MsWin1252));
    tags_.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xAB, 0});
  }
}

RowValues BenchRows::row(std::uint64_t n) const {
  const auto k = static_cast<std::size_t>((n * 2654435761u) % kPoolSize);
  return {EncodeNumber(std::to_string(n + 1)),
          names_[k],
          dates_[k],
          amounts_[k],
          stamps_[k],
          ratios_[k],
          codes_[k],
          tags_[k]};
}

std::uint64_t BenchRowCount(std::uint32_t sizeMiB) {
  // The segment aims at 99.5% of the size: the estimate below is off by far
  // less, and errs low, as the rows before the second measure have shorter IDs.
  const std::uint64_t extents = sizeMiB * kBlocksPerMiB / kBenchExtentBlocks;
  const std::uint64_t mapBlocks =
      extents / ExtentsPerMapBlock({kBenchBlockSize, false, kBenchFileNo, 1, true});
  const std::uint64_t wanted = sizeMiB * kBlocksPerMiB * 995 / 1000;
  if (wanted <= kSegmentOverheadBlocks + mapBlocks) return 0;
  const auto dataBlocks = static_cast<double>(wanted - kSegmentOverheadBlocks - mapBlocks);
  // The ID grows a byte every hundredfold, so the second measure is taken
  // halfway through the rows.
  const BenchRows rows;
  const double first = dataBlocks * RowsPerBlock(rows, 0);
  return static_cast<std::uint64_t>(dataBlocks *
                                    RowsPerBlock(rows, static_cast<std::uint64_t>(first / 2)));
}

DatabaseDef BenchDatabase(std::uint32_t sizeMiB) {
  DatabaseDef db;
  db.blockSize = kBenchBlockSize;
  db.users = {{"SYSTEM", 5}, {"BENCH", kBenchUser}};
  db.tablespaces = {{"USERS", 4, true}};
  const auto fileBlocks = static_cast<std::uint32_t>(sizeMiB * kBlocksPerMiB + kFileAreaBlocks);
  db.datafiles = {{"bench01.dbf", kBenchFileNo, "USERS", fileBlocks}};
  db.props = {{"NLS_CHARACTERSET", "AL32UTF8"},
              {"NLS_NCHAR_CHARACTERSET", "AL16UTF16"},
              {"NLS_RDBMS_VERSION", "11.2.0.4.0"}};
  TableDef table{"BENCH", "T", "USERS"};
  table.columns = BenchColumns();
  table.generatedRows = BenchRowCount(sizeMiB);
  auto rows = std::make_shared<const BenchRows>();
  table.makeRow = [rows](std::uint64_t n) { return rows->row(n); };
  table.extentBlocks = kBenchExtentBlocks;
  db.tables.push_back(std::move(table));
  return db;
}

WrittenDatabase WriteBenchDatabase(const std::string& dir, std::uint32_t sizeMiB) {
  if (sizeMiB == 0 || sizeMiB > kBenchMaxMiB) {
    throw std::invalid_argument("oragen: the bench database takes 1.." +
                                std::to_string(kBenchMaxMiB) + " MiB");
  }
  WrittenDatabase written{BuildDatabase(BenchDatabase(sizeMiB)), {}};
  written.paths = written.database.writeTo(dir);
  return written;
}

}  // namespace oragen

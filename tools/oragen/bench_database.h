// The benchmark database: user BENCH owning one large table T of mixed column
// types that fills about N MiB of its own datafile, described by a whole
// dictionary in the SYSTEM datafile, so it opens like any database. Its rows
// are made on the fly from their row number; none are held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oragen/database_model.h"
#include "oragen/sample_database.h"
#include "oragen/values.h"

namespace oragen {

inline constexpr std::uint32_t kBenchBlockSize = 8192;
inline constexpr std::uint32_t kBenchExtentBlocks = 128;  // 1 MiB extents
inline constexpr std::uint32_t kBenchMaxMiB = 32000;      // the file numbers fewer than 2^22 blocks

// BENCH.T's columns in stored order: ID NUMBER, NAME VARCHAR2 (AL32UTF8),
// CREATED DATE, AMOUNT NUMBER, UPDATED TIMESTAMP, RATIO BINARY_DOUBLE,
// CODE CHAR(8) (WE8MSWIN1252), TAG RAW(4).
std::vector<ColumnDef> BenchColumns();

// BENCH.T's rows: row n has ID n + 1 and takes the other values from pools
// encoded once, at pool place (n * 2654435761) mod kPoolSize, so building ten
// million rows stays quick. About 105 bytes a row as stored.
class BenchRows {
 public:
  static constexpr std::size_t kPoolSize = 4096;

  BenchRows();
  RowValues row(std::uint64_t n) const;

 private:
  std::vector<ValueBytes> names_, dates_, amounts_, stamps_, ratios_, codes_, tags_;
};

// The number of rows that fill about 99.5% of sizeMiB MiB of blocks, the
// table segment's own blocks counted.
std::uint64_t BenchRowCount(std::uint32_t sizeMiB);

// system01.dbf (file 1) with the dictionary; bench01.dbf (file 4, tablespace
// USERS, ASSM) of sizeMiB MiB and 128 KiB (its header area, and free blocks at
// its end) with BENCH.T's BenchRowCount(sizeMiB) rows in 1 MiB extents, the
// last one partly free. 8 KiB blocks, little-endian, character set AL32UTF8,
// version 11.2.0.4.0.
DatabaseDef BenchDatabase(std::uint32_t sizeMiB);

// Builds BenchDatabase(sizeMiB) and writes it into dir. Throws
// std::invalid_argument unless 1 <= sizeMiB <= kBenchMaxMiB.
WrittenDatabase WriteBenchDatabase(const std::string& dir, std::uint32_t sizeMiB);

}  // namespace oragen

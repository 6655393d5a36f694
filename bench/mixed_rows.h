// Rows of the benchmarks' large table BENCH.T, as the datafile builder makes
// them (oragen/bench_database.h): eight columns of mixed types, encoded once
// into pools so that building ten million rows stays quick.
// ID NUMBER, NAME VARCHAR2 (AL32UTF8), CREATED DATE, AMOUNT NUMBER,
// UPDATED TIMESTAMP, RATIO BINARY_DOUBLE, CODE CHAR(8) (WE8MSWIN1252), TAG RAW(4).
#pragma once

#include <cstdint>
#include <vector>

#include "oragen/bench_database.h"

namespace bench {

using MixedColumn = oragen::ColumnDef;
inline std::vector<MixedColumn> MixedColumns() { return oragen::BenchColumns(); }

// About 105 bytes a row as stored, so 75 rows fill an 8 KiB block.
inline constexpr std::uint64_t kMixedRowsPerBlock = 75;

using MixedRows = oragen::BenchRows;

}  // namespace bench

// One datafile holding nothing but the benchmarks' large mixed-type table
// (bench/mixed_rows.h): header blocks, then table blocks from block 16 on,
// streamed to disk. The walk and dump benchmarks read it block by block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/dictionary_records.h"
#include "mixed_rows.h"
#include "oragen/datafile_image.h"
#include "oragen/row_blocks.h"

namespace bench {

inline constexpr std::uint32_t kMixedTableDataObject = 90001;
inline constexpr std::uint32_t kMixedTableFirstBlock = 16;

// The column definitions of the mixed table, in stored order.
inline std::vector<kestrel::Trdsyscolumns> MixedTableColumns() {
  std::vector<kestrel::Trdsyscolumns> columns;
  for (const MixedColumn& mixed : MixedColumns()) {
    kestrel::Trdsyscolumns column;
    column.segColNo = static_cast<std::int32_t>(columns.size()) + 1;
    column.name = mixed.name;
    column.typeNo = mixed.typeNo;
    column.charsetId = mixed.charsetId;
    column.length = mixed.length;
    columns.push_back(column);
  }
  return columns;
}

// Writes a file of about sizeMiB MiB of 8 KiB blocks, nearly all full of rows.
inline void WriteMixedTableFile(const std::string& path, std::uint32_t sizeMiB) {
  oragen::DatafileLayout design;
  design.blockSize = 8192;
  design.fileNo = 7;
  design.blockCount = static_cast<std::uint32_t>((std::uint64_t{sizeMiB} << 20) / design.blockSize);
  oragen::DatafileImage image(design);
  const MixedRows pools;
  const std::uint64_t rows =
      std::uint64_t{design.blockCount - kMixedTableFirstBlock} * kMixedRowsPerBlock;
  const oragen::TableFill fill{kMixedTableDataObject, 2, rows,
                               [&](std::uint64_t n) { return oragen::WholeRow(pools.row(n)); }};
  const std::uint32_t used = oragen::FillTableBlocks(image, kMixedTableFirstBlock, fill);
  image.writeTo(path);
  std::printf("built %s: %u blocks of rows, %llu rows\n", path.c_str(), used,
              static_cast<unsigned long long>(rows));
}

}  // namespace bench

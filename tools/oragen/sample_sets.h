// Ready-made datafile sets without a dictionary: the small set the CLI's `set`
// command writes and the tests use, and a single file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oragen/datafile_set_builder.h"

namespace oragen {

inline constexpr std::uint32_t kBootstrapDataObject = 2;

// system01.dbf (file 1; MSSM unless systemAssm) with the bootstrap cluster's
// segment (data object 2, 4 data blocks) and a second segment (data object 18,
// 3 data blocks); users01.dbf (file 4, ASSM) with a table (70001, 6 blocks)
// and an index (70002, 2 blocks); users02.dbf (file 5, MSSM) with two tables
// (70003, 5 blocks; 70004, 20 blocks in extents of 4).
struct SmallSet {
  DatafileSetBuilder files;
  PlacedSegment bootstrap;
  PlacedSegment systemObjects;
  std::vector<PlacedSegment> users01;
  std::vector<PlacedSegment> users02;
};

SmallSet MakeSmallSet(std::uint32_t blockSize, bool bigEndian, bool systemAssm);

// One datafile with header blocks, a bitmap, and one segment of dataObject
// whose extents cover blockCount minus the header area.
struct SingleFile {
  std::unique_ptr<TablespaceFile> file;
  PlacedSegment segment;
};
SingleFile MakeSingleFile(const DatafileLayout& design, std::uint32_t dataObject);

}  // namespace oragen

// The ready-made datafile sets.
#include "oragen/sample_sets.h"

#include <stdexcept>

#include "oragen/block_images.h"

namespace oragen {
namespace {

// Every file of the small set has 64 blocks, which leaves room for its segments after the default
// data area start.
constexpr std::uint32_t kSmallFileBlocks = 64;

void AddSystemFile(SmallSet& set, bool systemAssm) {
  TablespaceFile& system = set.files.addFile("system01.dbf", 1, kSmallFileBlocks, systemAssm);
  // The plan gives data object, data blocks and blocks per extent; here the bootstrap segment gets
  // 4 data blocks in 8-block extents.
  set.bootstrap = system.addSegment({kBootstrapDataObject, 4, 8});
  set.systemObjects = system.addSegment({18, 3, 8});
}

}  // namespace

SmallSet MakeSmallSet(std::uint32_t blockSize, bool bigEndian, bool systemAssm) {
  SmallSet set{DatafileSetBuilder(blockSize, bigEndian), {}, {}, {}, {}};
  AddSystemFile(set, systemAssm);
  TablespaceFile& users01 = set.files.addFile("users01.dbf", 4, kSmallFileBlocks, true);
  set.users01.push_back(users01.addSegment({70001, 6, 8}));
  // The same plan shape as the table above it, but its data blocks are written as index blocks.
  set.users01.push_back(users01.addSegment({70002, 2, 8, layout::kDataKindIndex}));
  TablespaceFile& users02 = set.files.addFile("users02.dbf", 5, kSmallFileBlocks, false);
  set.users02.push_back(users02.addSegment({70003, 5, 8}));
  // 20 data blocks in 4-block extents give the segment several extents.
  set.users02.push_back(users02.addSegment({70004, 20, 4}));
  return set;
}

SingleFile MakeSingleFile(const DatafileLayout& design, std::uint32_t dataObject) {
  SingleFile single;
  single.file = std::make_unique<TablespaceFile>(design);
  // ASSM puts two bitmap blocks before the segment header; MSSM has only the header.
  const std::uint32_t overhead = design.assm ? 3 : 1;
  const std::uint32_t start = single.file->nextFreeBlock();
  // At least one data block must fit after the header area. For example, with a data area starting
  // at 8 in an MSSM file, the file needs 10 blocks.
  if (design.blockCount < start + overhead + 1) {
    throw std::invalid_argument("oragen: a file with a segment needs at least " +
                                std::to_string(start + overhead + 1) + " blocks");
  }
  // Every block left after the header area becomes data. For example, 64 blocks, start 8 and MSSM
  // give 55 data blocks, so the segment ends exactly at the file end.
  const std::uint32_t dataBlocks = design.blockCount - start - overhead;
  single.segment = single.file->addSegment({dataObject, dataBlocks, 8});
  return single;
}

}  // namespace oragen

// BuildDatabase's segment placement as the reader's extent-map walker sees it:
// a table whose extent map runs over a header and continuation blocks, and
// where the segments of a file too large for five bitmap blocks start.
#include "oragen/database_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/datafile_fixture.h"
#include "datafile/segment_header.h"
#include "oragen/block_layout.h"
#include "oragen/values.h"

namespace oragen {
namespace {

using kestrel::datafile_test::TempDir;

// One user table of 40 rows of about 900 bytes (20 blocks of 2K) in extents of
// 4 blocks, with at most 2 extent entries in each map block.
DatabaseDef WideTableDatabase(bool assm, bool bigEndian) {
  DatabaseDef db;
  db.blockSize = 2048;
  db.bigEndian = bigEndian;
  db.users = {{"SCOTT", 83}};
  db.tablespaces = {{"USERS", 4, assm}};
  db.datafiles = {{"users01.dbf", 4, "USERS"}};
  TableDef table{"SCOTT", "WIDE", "USERS"};
  ColumnDef text;
  text.name = "TEXT";
  text.typeNo = typecode::kVarchar2;
  text.length = 900;
  text.charsetId = kAl32Utf8;
  text.charsetForm = 1;
  table.columns = {text};
  table.generatedRows = 40;
  table.makeRow = [](std::uint64_t i) {
    return RowValues{
        EncodeCharacters(std::string(900, static_cast<char>('a' + i % 26)), kAl32Utf8)};
  };
  table.extentBlocks = 4;
  table.extentsPerMapBlock = 2;
  db.tables.push_back(table);
  return db;
}

TEST(BuildDatabase, ExtentMapRunsThroughContinuationBlocksWhenAsked) {
  struct Case {
    const char* name;
    bool assm;
    bool bigEndian;
  };
  for (const Case& c :
       {Case{"MSSM little-endian", false, false}, Case{"ASSM big-endian", true, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BuiltDatabase built = BuildDatabase(WideTableDatabase(c.assm, c.bigEndian));
    const std::vector<std::string> paths = built.writeTo(dir.dir());
    const BuiltTable& table = built.table("SCOTT", "WIDE");
    ASSERT_EQ(table.headerFile, 4u);

    kestrel::DatafileSet set = kestrel::datafile_test::OpenFiles(paths[0], {paths[1]});
    kestrel::ProbeFileHeaders(set);
    set.dataFiles[1].assm = c.assm ? 1 : 0;  // the dictionary would say so
    std::vector<kestrel::Extent> extents;
    ASSERT_EQ(kestrel::ReadSegmentExtents(set, 4, table.headerBlock, extents), 0);
    ASSERT_GE(extents.size(), 6u);

    // The extents follow one another from the segment's first block, 4 blocks
    // each, the header in the first.
    const std::uint32_t first = table.headerBlock - (c.assm ? 2 : 0);
    std::uint32_t next = first;
    for (const kestrel::Extent& extent : extents) {
      EXPECT_EQ(extent.fileNo, 4);
      EXPECT_EQ(static_cast<std::uint32_t>(extent.firstBlock), next);
      EXPECT_EQ(extent.length, 4u);
      next += extent.length;
    }

    // The map: the header, then continuation blocks right after it, 2 entries
    // each (the last may hold 1), all naming the table.
    const DatafileImage& image = built.files.file(1).image();
    const std::size_t base = layout::ExtentMapBase(c.assm);
    const std::size_t mapBlocks = (extents.size() + 1) / 2;
    for (std::uint32_t i = 0; i < mapBlocks; ++i) {
      SCOPED_TRACE("map block " + std::to_string(i));
      std::vector<std::uint8_t> bytes = image.block(table.headerBlock + i);
      BlockWriter block(bytes, c.bigEndian ? Endian::kBig : Endian::kLittle);
      const std::uint8_t headerType = c.assm ? 35 : 16;
      EXPECT_EQ(block.read(0, 1), i == 0 ? headerType : 17u);
      EXPECT_EQ(block.read(base + 8, 4), static_cast<std::uint64_t>(*table.dataObjNo));
      EXPECT_EQ(block.read(base, 4), i + 1 < mapBlocks ? 2u : extents.size() - 2 * i);
    }

    // Then the table's 20 data blocks, then only unformatted blocks to the
    // segment's end.
    std::uint32_t dataBlocks = 0;
    for (std::uint32_t b = table.headerBlock + static_cast<std::uint32_t>(mapBlocks); b < next;
         ++b) {
      const std::vector<std::uint8_t> bytes = image.block(b);
      if (bytes[0] == 0) break;
      EXPECT_EQ(bytes[0], 6) << "block " << b;
      ++dataBlocks;
    }
    EXPECT_EQ(dataBlocks, 20u);
    EXPECT_GT(table.headerBlock + mapBlocks + dataBlocks + 4, next)
        << "no extent past the one the data ends in";
  }
}

// Five bitmap blocks (3..7) cover about 19 GiB of 8K blocks; a larger file
// has room for its bitmap in blocks 3..127, its segments starting at 128.
TEST(BuildDatabase, AFileBeyondFiveBitmapBlocksStartsItsSegmentsAtBlock128) {
  DatabaseDef db;
  db.users = {{"SCOTT", 83}};
  db.tablespaces = {{"USERS", 4, false}};
  db.datafiles = {{"users01.dbf", 4, "USERS", 3000000}};
  TableDef table{"SCOTT", "T", "USERS"};
  table.columns = {ColumnDef{"N"}};
  table.rows = {{EncodeNumber("1")}};
  db.tables.push_back(table);
  const BuiltDatabase built = BuildDatabase(db);  // not written: 23 GiB
  EXPECT_EQ(built.table("SCOTT", "T").headerBlock, 128u);
  EXPECT_EQ(built.files.file(1).design().blockCount, 3000000u);
  EXPECT_EQ(built.files.file(1).image().block(3)[0], layout::kTypeFileSpaceBitmap);
}

}  // namespace
}  // namespace oragen

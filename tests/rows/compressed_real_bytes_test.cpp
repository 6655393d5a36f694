// Compressed rows from bytes real Oracle databases stored, quoted in published
// dumps, placed into blocks the builder frames. Each must give the values the
// table held. Sources (docs/format/compression.md):
//   S-mp11  M. Preiss, "Table Compression und Block Dump" (2011-02), an 11.2
//           BASIC block of a one-column VARCHAR2 table, 1 000 000 rows of one
//           value, seen in a memory dump (Windows x64);
//   S-ex11  "Expert Oracle Exadata", 2nd ed., ch. 3: an 11.2.0.4 OLTP block
//           (flag_9ir2 --R-LN-C, fcls_9ir2[0]) and an HCC block (--R-----);
//   S14     a 9iR2 basic block dump (a three-column token, 723 rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oragen/compressed_blocks.h"
#include "rows/block_rows.h"
#include "rows/read_report.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::CompressedRow;
using oragen::SymbolToken;
using oragen::ValueBytes;

constexpr std::int32_t kObject = 911;
constexpr std::int32_t kDate = 12;

ValueBytes Bytes(std::initializer_list<std::uint8_t> bytes) { return ValueBytes(bytes); }
ValueBytes Then(ValueBytes bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}
ValueBytes Then(ValueBytes bytes, const ValueBytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

SymbolToken RawToken(ValueBytes bytes) {
  SymbolToken token;
  token.raw = std::move(bytes);
  return token;
}
CompressedRow RawRow(ValueBytes bytes) {
  CompressedRow row;
  row.raw = std::move(bytes);
  return row;
}

struct RealBlock {
  const char* name;
  std::vector<Trdsyscolumns> columns;
  oragen::CompressedBlockLayout layout;
  Rows expected;
};

std::vector<RealBlock> RealBlocks() {
  std::vector<RealBlock> blocks;
  {
    // [S-mp11] The token: usage 0x2cf (719 rows), no column count, literal
    // e9 = 0xC8 + 33. Each data row: 2c 00 01 01 00.
    const std::string value = std::string(26, 'a') + "1000000";
    RealBlock block{"11.2 BASIC (S-mp11)", {Col(kVarchar, 1)}, {}, {}};
    block.layout.tokens = {RawToken(Then(Bytes({0x02, 0xcf, 0xe9}), value))};
    for (int i = 0; i < 3; ++i) {
      block.layout.rows.push_back(RawRow(Bytes({0x2c, 0x00, 0x01, 0x01, 0x00})));
      block.expected.push_back({value});
    }
    blocks.push_back(block);
  }
  {
    // [S-ex11] The token 00 06 d0 'THE REST' (tl 11) as stored, in an OLTP
    // block of the 11.2.0.4 header (flag_9ir2 0x2D, no fcls entries: the
    // table directory at 0x16). The data row's first bytes as stored:
    // 2c 01 06, NUMBER 1 as ca c1 02, the VARCHAR2(999) as fa 03 e7 and 999
    // bytes ('1' and, past what the dump shows, spaces). Its last 11 bytes
    // are not quoted; they are made the only way the dump's lengths allow:
    // a 7-byte DATE literal and three 1-byte references (tl 1019 in all).
    const ValueBytes date = {0x78, 0x71, 0x0b, 0x05, 0x01, 0x01, 0x01};  // 2013-11-05
    RealBlock block{"11.2.0.4 OLTP (S-ex11)",
                    {Col(kNumber, 1), Col(kVarchar, 2), Col(kDate, 3), Col(kDate, 4),
                     Col(kVarchar, 5), Col(kVarchar, 6)},
                    {},
                    {}};
    block.layout.compressionFlags = 0x2D;
    block.layout.fclsEntries = 0;
    block.layout.tokens = {
        RawToken(Then(Bytes({0x00, 0x06, 0xd0}), "THE REST")),
        {1, {oragen::Literal(date)}},
        {1, {oragen::Literal(oragen::Ascii("I AM UPDATED"))}}};
    const std::string wide = "1" + std::string(998, ' ');
    ValueBytes row = Then(Bytes({0x2c, 0x01, 0x06, 0xca, 0xc1, 0x02, 0xfa, 0x03, 0xe7}), wide);
    row = Then(Then(row, Bytes({0xcf})), date);
    row = Then(row, Bytes({0x01, 0x00, 0x02}));
    EXPECT_EQ(row.size(), 1019u) << "the dump's tl";
    block.layout.rows = {RawRow(row)};
    block.expected = {{"1", wide, "2013-11-05 00:00:00", "2013-11-05 00:00:00", "THE REST",
                       "I AM UPDATED"}};
    blocks.push_back(block);
  }
  {
    // [S14] The three-column token as stored: usage 0x2d3, count 03, three
    // literals dc = 0xC8 + 20 (tl 66). Its rows are 5 bytes apart; their
    // bytes are not quoted and are written like S-mp11's (cc 3, one item).
    RealBlock block{"9iR2 basic (S14)",
                    {Col(kVarchar, 1), Col(kVarchar, 2), Col(kVarchar, 3)},
                    {},
                    {}};
    ValueBytes token = Bytes({0x02, 0xd3, 0x03});
    for (const char letter : {'A', 'B', 'C'}) {
      token = Then(Then(token, Bytes({0xdc})), std::string(20, letter));
    }
    EXPECT_EQ(token.size(), 66u) << "the dump's tl";
    block.layout.tokens = {RawToken(token)};
    block.layout.rows = {RawRow(Bytes({0x2c, 0x00, 0x03, 0x01, 0x00})),
                         RawRow(Bytes({0x2c, 0x00, 0x03, 0x01, 0x00}))};
    block.expected = Rows(2, {std::string(20, 'A'), std::string(20, 'B'), std::string(20, 'C')});
    blocks.push_back(block);
  }
  return blocks;
}

TEST(CompressedRealBytes, PublishedRowsGiveTheTablesValues) {
  const std::vector<RealBlock> blocks = RealBlocks();
  for (const bool bigEndian : {false, true}) {
    oragen::DatafileImage image(
        Design(8192, bigEndian, false, static_cast<std::uint32_t>(2 + blocks.size())));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      oragen::CompressedBlockLayout layout = blocks[b].layout;
      layout.dataObject = kObject;
      oragen::PutCompressedBlock(image, static_cast<std::uint32_t>(2 + b), layout);
    }
    TempDir dir;
    const DatafileSet files = OpenImages(dir, {&image});
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      SCOPED_TRACE(std::string(blocks[b].name) + (bigEndian ? ", big-endian" : ", little-endian"));
      Walk walk(blocks[b].columns, &files);
      ReadReport report;
      walk.context.report = &report;
      ReadTableBlockRows(walk.context, kObject, kObject, static_cast<std::int64_t>(2 + b), 0);
      EXPECT_EQ(walk.sink.grid, blocks[b].expected);
      EXPECT_EQ(report.unreadableSymbolTables, 0);
      EXPECT_EQ(report.unexpandableRows, 0);
      EXPECT_EQ(report.archiveCompressed, 0);
    }
  }
}

// flag_9ir2 --R----- (R without C, "Archive compression: Y" [S-ex11]) is a
// columnar block: skipped and counted, never read as rows. R with C
// (--R-LN-C) is read above.
TEST(CompressedRealBytes, ColumnarBlockIsCountedNotRead) {
  oragen::DatafileImage image(Design(8192, false, false, 4));
  oragen::CompressedBlockLayout layout = RealBlocks()[0].layout;
  layout.dataObject = kObject;
  layout.compressionFlags = 0x20;
  oragen::PutCompressedBlock(image, 2, layout);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1)}, &files);
  ReadReport report;
  walk.context.report = &report;
  ReadTableBlockRows(walk.context, kObject, kObject, 2, 0);
  EXPECT_TRUE(walk.sink.grid.empty());
  EXPECT_EQ(report.archiveCompressed, 1);
}

// A row whose bytes fit neither form, or both with nothing to choose between
// them, is counted as a row that cannot be rebuilt, never guessed.
TEST(CompressedRealBytes, ARowThatFitsNeitherFormIsCounted) {
  oragen::DatafileImage image(Design(8192, false, false, 4));
  oragen::CompressedBlockLayout layout = RealBlocks()[0].layout;
  layout.dataObject = kObject;
  layout.rows = {RawRow(Bytes({0x2c, 0x00, 0x01, 0x01, 0x00})),
                 // cc 1 with one reference to token 5, which the block has not.
                 RawRow(Bytes({0x2c, 0x00, 0x01, 0x01, 0x05})),
                 // An undefined item byte in both forms.
                 RawRow(Bytes({0x2c, 0x00, 0x01, 0xfc, 0xfc}))};
  oragen::PutCompressedBlock(image, 2, layout);
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk({Col(kVarchar, 1)}, &files);
  ReadReport report;
  walk.context.report = &report;
  ReadTableBlockRows(walk.context, kObject, kObject, 2, 0);
  EXPECT_EQ(walk.sink.grid.size(), 1u);
  EXPECT_EQ(report.unexpandableRows, 2);
}

}  // namespace
}  // namespace kestrel::walker_test

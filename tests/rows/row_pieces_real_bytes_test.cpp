// Chained rows whose piece headers and column lengths real Oracle databases
// stored, as published block dumps print them. The dumps give each piece's
// flags, cc, tl and column lengths but not the column bytes, so the values
// are filled with letters; the nrid bytes name the block of this file the
// next piece is put in. Each piece is written byte for byte (its tl checked
// against the dump), placed into a block the builder frames.
//   S3      "Expert Oracle Exadata", 2nd ed.: an id and five 1980-byte
//           columns in 8 KB blocks; the fourth column is cut between pieces.
//   S-23c   a 23ai dump from slides on NULL storage: a 256-column row whose
//           last column alone holds 'Pupcorn'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oragen/block_layout.h"
#include "rows/block_rows.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::ValueBytes;

constexpr std::uint32_t kBlockSize = 8192;
constexpr std::int32_t kObject = 1201;

void Append(ValueBytes& out, std::initializer_list<std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
// A column holding value: its length as a plain row stores it (one byte up
// to 250, else FE and two bytes high first), then its bytes. The dumps print
// lengths, not these bytes, and whether FE's two bytes follow the file's byte
// order is not settled by any dump found; in a big-endian file both readings
// agree, so the pieces go into one.
void AppendColumn(ValueBytes& out, const std::string& value) {
  const std::size_t n = value.size();
  if (n > 250) {
    Append(out, {0xFE, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF)});
  } else {
    out.push_back(static_cast<std::uint8_t>(n));
  }
  out.insert(out.end(), value.begin(), value.end());
}
// The nrid: the next piece's block address and slot, high byte first.
void AppendNrid(ValueBytes& out, std::uint32_t blockNo, std::uint16_t slot) {
  const std::uint32_t rdba = oragen::layout::Rdba(1, blockNo);
  Append(out, {static_cast<std::uint8_t>(rdba >> 24), static_cast<std::uint8_t>(rdba >> 16),
               static_cast<std::uint8_t>(rdba >> 8), static_cast<std::uint8_t>(rdba),
               static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(slot)});
}
std::string Letters(std::size_t n, char first) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(first + i % 26));
  return out;
}

oragen::RowLayout RawPiece(ValueBytes bytes) {
  oragen::RowLayout piece;
  piece.raw = std::move(bytes);
  return piece;
}

// Puts one piece in each of blocks 2 and 3 (slot 0) and walks block 2.
Rows WalkTwoPieces(const std::vector<Trdsyscolumns>& columns, ValueBytes head, ValueBytes tail,
                   ReadReport& report) {
  oragen::DatafileImage image(Design(kBlockSize, true, false, 4));
  for (std::uint32_t blockNo : {2u, 3u}) {
    oragen::HeapBlockLayout heap;
    heap.dataObject = kObject;
    heap.tables = {{RawPiece(blockNo == 2 ? head : tail)}};
    oragen::PutHeapBlock(image, blockNo, heap);
  }
  TempDir dir;
  const DatafileSet files = OpenImages(dir, {&image});
  Walk walk(columns, &files);
  walk.context.report = &report;
  EXPECT_EQ(ReadTableBlockRows(walk.context, kObject, kObject, 2, 0), 0);
  return walk.sink.grid;
}

TEST(RealRowPieces, ColumnCutBetweenTwoBlocksJoinsIntoOne) {
  // [S3] block A: tl 7225, fb --H-F--N, cc 5, nrid, col 0 [2], cols 1-3
  // [1980], col 4 [1261]; block B: tl 2708, fb -----LP-, cc 2, col 0 [719],
  // col 1 [1980]. Six columns: A's last and B's first are one value.
  const std::string cut = Letters(1980, 'e');
  ValueBytes a = {0x29, 0x00, 0x05};
  AppendNrid(a, 3, 0);
  AppendColumn(a, Letters(2, 'a'));
  for (char first : {'b', 'c', 'd'}) AppendColumn(a, Letters(1980, first));
  AppendColumn(a, cut.substr(0, 1261));
  ValueBytes b = {0x06, 0x00, 0x02};
  AppendColumn(b, cut.substr(1261));
  AppendColumn(b, Letters(1980, 'f'));
  ASSERT_EQ(a.size(), 7225u);
  ASSERT_EQ(b.size(), 2708u);

  std::vector<Trdsyscolumns> columns = {Col(kRaw, 1)};
  for (std::int32_t c = 2; c <= 6; ++c) columns.push_back(Col(kVarchar, c));
  columns[0].typeNo = kVarchar;
  ReadReport report;
  const Rows rows = WalkTwoPieces(columns, a, b, report);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{Letters(2, 'a'), Letters(1980, 'b'),
                                               Letters(1980, 'c'), Letters(1980, 'd'),
                                               Letters(1980, 'e'), Letters(1980, 'f')}));
  EXPECT_EQ(report.chainedRows, 1);
  EXPECT_FALSE(report.lostAny()) << report.summary();
}

TEST(RealRowPieces, TwoHundredFiftySixColumnsKeepTheLast255InTheTail) {
  // [S-23c] head: fb --H-F--- (28), cc 1, nrid, column 1 NULL; tail: fb
  // -----L-- (04), cc 255, tl 265: 254 NULL markers, then 07 'Pupcorn'.
  ValueBytes head = {0x28, 0x00, 0x01};
  AppendNrid(head, 3, 0);
  head.push_back(0xFF);
  ValueBytes tail = {0x04, 0x00, 0xFF};
  tail.insert(tail.end(), 254, 0xFF);
  AppendColumn(tail, "Pupcorn");
  ASSERT_EQ(tail.size(), 265u);

  std::vector<Trdsyscolumns> columns;
  for (std::int32_t c = 1; c <= 256; ++c) columns.push_back(Col(kVarchar, c));
  ReadReport report;
  const Rows rows = WalkTwoPieces(columns, head, tail, report);
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> expected(256, "<NULL>");
  expected.back() = "Pupcorn";
  EXPECT_EQ(rows[0], expected);
  EXPECT_FALSE(report.lostAny()) << report.summary();
}

}  // namespace
}  // namespace kestrel::walker_test

// Damaged blocks: the faults the walker mends (values past the block, negative
// stored positions, wide index-organized rows, key rows outside the block,
// long values in big blocks) and random damage walked with every sink. Images
// are walked as vectors exactly one block long, so a memory checker sees any
// read outside them.
#include <gtest/gtest.h>

#include <random>

#include "oragen/block_writer.h"
#include "oragen/checksum.h"
#include "rows/block_rows.h"
#include "walker_fixture.h"

namespace kestrel::walker_test {
namespace {

using oragen::Ascii;
using oragen::Raw;

// Places every image at block 2, the block number that Render and RenderIotLeafBlock are given.
// The design's ASSM flag and its byte order are carried over into the walker's BlockPlace.
BlockPlace PlaceOf(const oragen::DatafileLayout& design) {
  BlockPlace place;
  place.blockIndex = 2;
  place.blockNo = 2;
  place.assm = design.assm;
  place.order = design.bigEndian ? ByteOrder::kBig : ByteOrder::kLittle;
  return place;
}

// Renders table rows as heap block 2 of the design. When layout is given, it receives where each
// row and slot landed, which the damage tests use to aim single-byte changes.
std::vector<std::uint8_t> Render(const oragen::DatafileLayout& design,
                                 const oragen::HeapBlockLayout& heap,
                                 oragen::RowBlockLayout* layout = nullptr) {
  return oragen::RenderHeapBlock(design, 2, heap, layout);
}

// Walks one image with no datafile set, so the decode byte order is copied from the design by
// hand. Each call expects the walker to return 0, damaged image or not, and hands back the grid
// rows it delivered.
Rows WalkGrid(const std::vector<std::uint8_t>& image, const oragen::DatafileLayout& design,
              std::vector<Trdsyscolumns> columns, std::int32_t tableIndex = 0) {
  Walk walk(std::move(columns));
  walk.context.decode.order = PlaceOf(design).order;
  EXPECT_EQ(WalkTableBlockImage(walk.context, image, PlaceOf(design), 1, 1, tableIndex), 0);
  return walk.sink.grid;
}

// One table of four single-column rows; MendedFaults damages copies of its image and counts which
// of r0 to r3 survive.
oragen::HeapBlockLayout FourRows() {
  oragen::HeapBlockLayout heap;
  heap.tables = {{oragen::WholeRow({Ascii("r0")}), oragen::WholeRow({Ascii("r1")}),
                  oragen::WholeRow({Ascii("r2")}), oragen::WholeRow({Ascii("r3")})}};
  return heap;
}

TEST(WalkerDamage, MendedFaults) {
  const auto design = Design(2048, true);
  // BlockWriter writes its 16-bit values in this order, so a planted offset or length means the
  // same to the walker as a rendered one.
  const oragen::Endian endian = design.endian();
  oragen::RowBlockLayout placed;
  const auto four = Render(design, FourRows(), &placed);
  const std::vector<Trdsyscolumns> oneText = {Col(kVarchar, 1)};
  // Undamaged baseline: all four rows come out, so any row missing below is lost to the damage in
  // that scope.
  ASSERT_EQ(WalkGrid(four, design, oneText), (Rows{{"r0"}, {"r1"}, {"r2"}, {"r3"}}));

  {
    SCOPED_TRACE("a value running past the block gives up the rest of the block");
    // Each scope damages its own copy of the rendered block, so faults never pile up across
    // scopes.
    auto image = four;
    // Row 2's first column becomes FE FFFF: it starts inside the block and ends far past it.
    image[placed.rows[2].offset + 3] = 0xFE;
    oragen::BlockWriter(image, endian).u16(placed.rows[2].offset + 4, 0xFFFF);
    // Rows 0 and 1 lie before the damage and are kept. Row 3 is dropped along with row 2, because
    // the walker stops at the first value that runs off the block instead of moving on to the next
    // slot.
    EXPECT_EQ(WalkGrid(image, design, oneText), (Rows{{"r0"}, {"r1"}}));
  }
  {
    SCOPED_TRACE("a value starting past the block gives up the rest of the block");
    auto image = four;
    image[placed.rows[1].offset + 2] = 200;  // cc: the later columns walk off the block
    std::vector<Trdsyscolumns> columns = oneText;
    // The second definition asks for SEGCOL 200. Row 0 stores one column, so its cell is NULL. Row
    // 1's raised column count reaches past the block and ends the walk, so rows 1 to 3 are never
    // delivered.
    columns.push_back(Col(kRaw, 200));
    EXPECT_EQ(WalkGrid(image, design, columns), (Rows{{"r0", "<NULL>"}}));
  }
  {
    SCOPED_TRACE("slots into the directory or past the block are skipped");
    auto image = four;
    oragen::BlockWriter block(image, endian);
    // Stored slot offsets are relative to the data header, so subtracting it here has three
    // effects. Slot 0 names the slot directory itself, slot 1 wraps round to position 0 of the
    // block, and slot 2 names position 2048, one byte past the end. Only slot 3 still names a row.
    block.u16(placed.slotAt(0), static_cast<std::uint16_t>(placed.slotAt(1) - placed.dataHeader));
    block.u16(placed.slotAt(1), static_cast<std::uint16_t>(0 - placed.dataHeader));
    block.u16(placed.slotAt(2), static_cast<std::uint16_t>(2048 - placed.dataHeader));
    EXPECT_EQ(WalkGrid(image, design, oneText), (Rows{{"r3"}}));
  }
  {
    SCOPED_TRACE("a stored position below 0 is NULL");
    oragen::HeapBlockLayout cluster;
    cluster.tables = {{oragen::KeyRow({Ascii("k")})}, {oragen::ClusterRow(0, {Ascii("v")})}};
    // Table 1 is walked. Per the expected cells, the first definition takes the key row's k and
    // the SEGCOL 2 definition takes the member's own v. The repeated SEGCOL 1 definition and the
    // SEGCOL 0 definition come out NULL.
    const auto image = Render(design, cluster);
    EXPECT_EQ(WalkGrid(image, design,
                       {Col(kVarchar, 1), Col(kVarchar, 1), Col(kVarchar, 2), Col(kVarchar, 0)}, 1),
              (Rows{{"k", "<NULL>", "v", "<NULL>"}}));
    // On a plain heap row, SEGCOL 0 and a negative SEGCOL are NULL too; only the first row is
    // compared.
    EXPECT_EQ(
        WalkGrid(Render(design, FourRows()), design, {Col(kVarchar, 0), Col(kVarchar, -5)}).front(),
        (Cells{"<NULL>", "<NULL>"}));
  }
  {
    SCOPED_TRACE("a key row placed past the block gives up the rest of the block");
    oragen::HeapBlockLayout cluster;
    cluster.tables = {{oragen::KeyRow({Ascii("k")}), oragen::KeyRow({Ascii("j")})},
                      {oragen::ClusterRow(0, {Ascii("a")}), oragen::ClusterRow(1, {Ascii("b")}),
                       oragen::ClusterRow(0, {Ascii("c")})}};
    oragen::RowBlockLayout clusterLayout;
    auto image = Render(design, cluster, &clusterLayout);
    // Key row slot 1 (j) is given an offset far past the 2048-byte block. Member a uses key slot 0
    // and is delivered. Member b names slot 1 and ends the walk, so c is lost even though its key
    // slot 0 is intact.
    oragen::BlockWriter(image, endian).u16(clusterLayout.slotAt(1), 0xFFF0);
    EXPECT_EQ(WalkGrid(image, design, {Col(kVarchar, 1), Col(kVarchar, 2)}, 1), (Rows{{"k", "a"}}));
  }
}

TEST(WalkerDamage, WideIndexOrganizedRowsStayInsideTheirPositions) {
  // A 4096-byte little-endian leaf with one row of 255 one-byte keys (byte i) and 255 one-byte
  // columns (byte 255 - i).
  const auto design = Design(4096, false);
  oragen::IotLeafLayout leaf;
  leaf.keyCount = 255;
  oragen::IotRowLayout row;
  for (int i = 0; i < 255; ++i) row.keys.push_back(Raw({static_cast<std::uint8_t>(i)}));
  std::vector<oragen::ColumnValue> columns;
  for (int i = 0; i < 255; ++i) columns.push_back(Raw({static_cast<std::uint8_t>(255 - i)}));
  row.piece = oragen::WholeRow(columns);
  leaf.rows = {row};
  const auto image = oragen::RenderIotLeafBlock(design, 2, leaf);
  // SEGCOL 1 and 255 reach key 0 and key 254 (00, FE). SEGCOL 256 is the first column after the
  // keys (255, FF) and 510 is the 255th (255 - 254 = 1, 01). SEGCOL 511 and 100000 lie past the
  // 510 stored values and come out NULL.
  Walk walk({Col(kRaw, 1), Col(kRaw, 255), Col(kRaw, 256), Col(kRaw, 510), Col(kRaw, 511),
             Col(kRaw, 100000)});
  WalkIotBlockImage(walk.context, image, PlaceOf(design), 1, 1);
  EXPECT_EQ(walk.sink.grid, (Rows{{"00", "FE", "FF", "01", "<NULL>", "<NULL>"}}));
}

TEST(WalkerDamage, ValuesAndRecordsLongerThanEightThousandBytes) {
  // A 16384-byte big-endian block holding one row whose two values are 9000 and 5000 bytes long.
  const auto design = Design(16384, true);
  oragen::HeapBlockLayout heap;
  heap.tables = {{oragen::WholeRow({Repeated(9000, 0x5A), Repeated(5000, 0x01)})}};
  const auto image = Render(design, heap);
  Walk grid({Col(kVarchar, 1), Col(kRaw, 2)});
  WalkTableBlockImage(grid.context, image, PlaceOf(design), 1, 1, 0);
  ASSERT_EQ(grid.sink.grid.size(), 1u);
  // 0x5A is ASCII Z, so the VARCHAR cell is 9000 Zs.
  EXPECT_EQ(grid.sink.grid[0][0], std::string(9000, 'Z'));
  // RAW cells show two hex digits per byte: 5000 bytes give 10000 characters.
  EXPECT_EQ(grid.sink.grid[0][1].size(), 10000u);

  Walk dump({Col(kVarchar, 1), Col(kRaw, 2)});
  // With dumpRecords set, the same row arrives as one record instead of a grid row.
  dump.context.dumpRecords = true;
  WalkTableBlockImage(dump.context, image, PlaceOf(design), 1, 1, 0);
  ASSERT_EQ(dump.sink.records.size(), 1u);
  // Each value is a 2-byte length followed by its bytes, and two more bytes close the record: 2 +
  // 9000 + 2 + 5000 + 2 = 14006.
  EXPECT_EQ(dump.sink.records[0].size(), 2 + 9000 + 2 + 5000 + 2u);
  EXPECT_EQ(dump.sink.records[0][0], 0x28);  // 9000 = 0x2328, low byte first
  EXPECT_EQ(dump.sink.records[0][1], 0x23);
}

// Blocks of every shape, damaged at random in the fields a walker follows and
// anywhere else, then walked with each sink and several table indexes.
TEST(WalkerDamage, RandomDamageNeverLeavesTheImage) {
  for (const Format& format : AllFormats()) {
    SCOPED_TRACE(FormatName(format));
    for (bool assm : {false, true}) {
      // Every format is built with and without ASSM, and each combination gets its own three block
      // shapes.
      const auto design = Design(format.blockSize, format.bigEndian, assm);
      oragen::HeapBlockLayout heap;
      heap.itlCount = 3;
      // Slots 4-6 follow addresses within the block: a migrated head to slot
      // 2, and a row chained from slot 5 into slot 6 with a split value.
      auto chained = oragen::SplitRow({Ascii("chain"), Repeated(40, 9)}, 25);
      oragen::LinkPieces(chained, {{design.rdba(2), 5}, {design.rdba(2), 6}});
      heap.tables = {{oragen::WholeRow({Raw({0xC1, 0x02}), oragen::Null(), Ascii("text")}),
                      oragen::DeletedRow({Ascii("d")}),
                      oragen::MovedPiece({design.rdba(2), 4}, {Repeated(300, 7), Ascii("x")}),
                      oragen::WholeRow({Raw({0x80})}), oragen::MigratedHead({design.rdba(2), 2}),
                      chained.at(0), chained.at(1)}};
      oragen::HeapBlockLayout cluster;
      cluster.tables = {
          {oragen::KeyRow({Raw({0xC1, 0x0B}), Ascii("key")})},
          {oragen::ClusterRow(0, {Ascii("a"), Ascii("b")}), oragen::ClusterRow(0, {})},
          {oragen::ClusterRow(0, {Repeated(260, 1)})}};
      oragen::IotLeafLayout leaf;
      leaf.keyCount = 2;
      leaf.rows = {{{Raw({0xC1, 0x02}), Ascii("k")},
                    oragen::WholeRow({Ascii("v"), oragen::Null(), Ascii("w")})},
                   {{Repeated(270, 3), Ascii("k2")}, oragen::WholeRow({Ascii("v2")})}};
      // Shape pairs a rendered block with the layout that says where its rows and slots lie; iot
      // picks the walker. shapes(3) value-initializes its elements, so the two table shapes start
      // with iot false.
      struct Shape {
        std::vector<std::uint8_t> image;
        oragen::RowBlockLayout layout;
        bool iot;
      };
      std::vector<Shape> shapes(3);
      shapes[0].image = Render(design, heap, &shapes[0].layout);
      shapes[1].image = Render(design, cluster, &shapes[1].layout);
      shapes[2].image = oragen::RenderIotLeafBlock(design, 2, leaf, &shapes[2].layout);
      shapes[2].iot = true;

      const std::vector<Trdsyscolumns> columns = {Col(kNumber, 1),  Col(kVarchar, 2),
                                                  Col(kRaw, 3),     Col(112, 4),
                                                  Col(kVarchar, 5), Col(kNumber, 0)};
      // One dictionary object is handed to every walk of this format and ASSM setting.
      Dictionary dictionary;
      // The seed depends only on format and ASSM, so each combination repeats the same 300 damages
      // on every run. For example, 2048-byte big-endian with ASSM seeds 4096 + 1 + 7 = 4104.
      std::mt19937 random(format.blockSize * 2 + (format.bigEndian ? 1 : 0) + (assm ? 7 : 0));
      for (int round = 0; round < 300; ++round) {
        // Rounds cycle through heap, cluster and leaf blocks, 100 of each.
        Shape& shape = shapes[static_cast<std::size_t>(round) % shapes.size()];
        std::vector<std::uint8_t> image = shape.image;  // exactly one block long
        // Offset where the data header starts; cases 5 and 6 damage fields counted from it.
        const std::size_t k = shape.layout.dataHeader;
        // Returns a uniform value in [0, below); below must be at least 1.
        auto pick = [&](std::size_t below) {
          return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
        };
        // One to four bytes are damaged per round, each set to a random value.
        const std::size_t damages = 1 + pick(4);
        for (std::size_t d = 0; d < damages; ++d) {
          const auto value = static_cast<std::uint8_t>(pick(256));
          const oragen::PlacedRow& row = shape.layout.rows[pick(shape.layout.rows.size())];
          std::size_t at = 0;
          // Cases 0 to 6 aim at the fields a walker follows, case 7 at any byte of the chosen row,
          // and the default (8) at any byte of the block.
          switch (pick(9)) {
            case 0:
              at = shape.layout.slotAt(row.slot) + pick(2);
              break;  // row offset
            case 1:
              at = row.offset + 2;
              break;  // cc
            case 2:
              at = row.offset;
              break;  // flags
            case 3:
              at = row.offset + 3 + pick(12);
              break;  // prefixes, key slot
            case 4:
              at = format.bigEndian ? 37 : 36;
              break;  // ITL count
            case 5:
              at = k + 1 + pick(3);
              break;  // ntab, nkey
            case 6:
              at = k + 8 + pick(12);
              break;  // directories
            case 7:
              at = row.offset + pick(row.bytes);
              break;
            default:
              at = pick(image.size());
              break;
          }
          // Aimed positions, such as offset + 14 of a row near the end, can fall past the block.
          // Those writes are dropped, so the image keeps its exact one-block length.
          if (at < image.size()) image[at] = value;
        }
        // Half the rounds repair the checksum, so the walker meets damage both with a matching
        // checksum and with a broken one.
        if (pick(2) == 0) oragen::FixChecksum(image);

        // Sinks: grid, dump records one by one, dictionary, dump records
        // built in place (which must come out as the same bytes).
        std::vector<std::uint8_t> recordsOneByOne;
        for (int sink = 0; sink < 4; ++sink) {
          Walk walk(columns);
          ByteBuffer inPlace;
          // Only sink 3 supplies a buffer, so its dump records are built into inPlace rather than
          // delivered one by one.
          if (sink == 3) walk.sink.recordBuffer = &inPlace;
          walk.context.dumpRecords = sink == 1 || sink == 3;
          walk.context.dictionaryRows = sink == 2;
          walk.context.dictionary = &dictionary;
          // Every fourth round also asks for deleted rows.
          walk.context.deletedRows = round % 4 == 3;
          walk.context.decode.order = PlaceOf(design).order;
          // Table indexes 0 to 2 are each walked. The leaf walker takes no table index, so a leaf
          // block is walked three times into the same sink.
          for (std::int32_t table = 0; table < 3; ++table) {
            if (shape.iot) {
              EXPECT_EQ(WalkIotBlockImage(walk.context, image, PlaceOf(design), kObjCol, 1), 0);
            } else {
              EXPECT_EQ(
                  WalkTableBlockImage(walk.context, image, PlaceOf(design), kObjCol, 1, table), 0);
            }
          }
          // Whatever the damage, every delivered row has one cell per definition, in the grid and
          // in the dictionary.
          for (const Cells& row : walk.sink.grid) EXPECT_EQ(row.size(), columns.size());
          for (const auto& stored : walk.sink.dictionary)
            EXPECT_EQ(stored.second.size(), columns.size());
          // Every record is at least two bytes long and ends in two zero bytes. Records delivered
          // one by one are concatenated in walk order for the comparison with sink 3's buffer.
          for (const auto& record : walk.sink.records) {
            ASSERT_GE(record.size(), 2u);
            EXPECT_EQ(record[record.size() - 2], 0);
            EXPECT_EQ(record.back(), 0);
            recordsOneByOne.insert(recordsOneByOne.end(), record.begin(), record.end());
          }
          if (sink == 3) {
            const Bytes built = inPlace.bytes();
            // The buffer built in place must hold, byte for byte, what was delivered record by
            // record.
            EXPECT_EQ(std::vector<std::uint8_t>(built.begin(), built.end()), recordsOneByOne);
          }
        }
      }
    }
  }
}

// Every prefix of a block with rows, walked as a block of that length.
TEST(WalkerDamage, EveryTruncatedImageIsWalkedSafely) {
  const auto design = Design(2048, false);
  oragen::HeapBlockLayout heap = FourRows();
  // A fifth row with a 400-byte value makes many cut points fall inside one long value.
  heap.tables[0].push_back(oragen::WholeRow({Repeated(400, 9)}));
  const auto full = Render(design, heap);
  // Lengths run from 0 to the full block, the empty image included.
  for (std::size_t length = 0; length <= full.size(); ++length) {
    // Each prefix is copied into its own vector of exactly that length, so a memory checker flags
    // any read past the cut.
    const std::vector<std::uint8_t> cut(full.begin(),
                                        full.begin() + static_cast<std::ptrdiff_t>(length));
    Walk walk({Col(kVarchar, 1), Col(kRaw, 2)});
    // The return value is not checked; the walk only has to stay inside the cut and deliver no
    // more than the five rows that exist.
    WalkTableBlockImage(walk.context, cut, PlaceOf(design), 1, 1, 0);
    EXPECT_LE(walk.sink.grid.size(), 5u);
  }
}

}  // namespace
}  // namespace kestrel::walker_test

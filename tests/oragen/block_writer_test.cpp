// The builder's field writer: byte order of every width, and bounds.
#include "oragen/block_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace oragen {
namespace {

// The same writes at offsets 0, 1, 3 and 7 cover bytes 0 to 14, and byte 15 stays zero, so no
// write spills over its width. Little-endian puts the low byte first (0x1234 becomes 34 12), and
// big-endian puts the high byte first.
TEST(BlockWriter, WritesEachWidthInTheFilesByteOrder) {
  struct Case {
    Endian endian;
    std::array<std::uint8_t, 16> expected;
  };
  const Case cases[] = {
      {Endian::kLittle,
       {0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
        0}},
      {Endian::kBig,
       {0xAB, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
        0}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 16> block{};
    BlockWriter writer(block, c.endian);
    writer.u8(0, 0xAB);
    writer.u16(1, 0x1234);
    writer.u32(3, 0x12345678);
    writer.u64(7, 0x0102030405060708);
    EXPECT_EQ(block, c.expected);
    // read(offset, width) gives the value back using the writer's byte order.
    EXPECT_EQ(writer.read(3, 4), 0x12345678u);
    EXPECT_EQ(writer.read(7, 8), 0x0102030405060708u);
  }
}

// In an 8-byte block, a u32 at offset 4 ends exactly at the block's end. At offset 5 it would need
// byte 8. A fill of length SIZE_MAX makes the end offset overflow, and the test still expects
// out_of_range.
TEST(BlockWriter, RefusesWritesPastTheBlock) {
  std::array<std::uint8_t, 8> block{};
  BlockWriter writer(block, Endian::kLittle);
  EXPECT_NO_THROW(writer.u32(4, 1));
  EXPECT_THROW(writer.u32(5, 1), std::out_of_range);
  EXPECT_THROW(writer.u8(8, 1), std::out_of_range);
  EXPECT_THROW(writer.fill(2, SIZE_MAX, 0), std::out_of_range);
  EXPECT_THROW(writer.read(6, 4), std::out_of_range);
}

}  // namespace
}  // namespace oragen

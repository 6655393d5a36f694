// Block checksum: XOR of the stored 16-bit words, word 8 left out.
#include "oragen/checksum.h"

#include "oragen/block_layout.h"

namespace oragen {

std::uint16_t BlockChecksum(std::span<const std::uint8_t> block) {
  std::uint16_t sum = 0;
  // Walks the block in 2-byte words. At i == 16 it skips the stored checksum so that word never
  // feeds into its own value. An odd trailing byte becomes a word with a zero high byte.
  for (std::size_t i = 0; i < block.size(); i += 2) {
    if (i == layout::kChecksum) continue;
    const std::uint16_t high = i + 1 < block.size() ? block[i + 1] : 0;
    sum ^= static_cast<std::uint16_t>(block[i] | (high << 8));
  }
  return sum;
}

// A block shorter than 18 bytes has no checksum field and is left unchanged.
void FixChecksum(std::span<std::uint8_t> block) {
  if (block.size() < layout::kChecksum + 2) return;
  const std::uint16_t sum = BlockChecksum(block);
  block[layout::kChecksum] = static_cast<std::uint8_t>(sum & 0xFF);
  block[layout::kChecksum + 1] = static_cast<std::uint8_t>(sum >> 8);
}

void BreakChecksum(std::span<std::uint8_t> block) {
  if (block.size() < layout::kChecksum + 2) return;
  // XOR with a nonzero constant makes the stored value always differ from the correct sum.
  const std::uint16_t wrong = BlockChecksum(block) ^ 0x5A5A;
  block[layout::kChecksum] = static_cast<std::uint8_t>(wrong & 0xFF);
  block[layout::kChecksum + 1] = static_cast<std::uint8_t>(wrong >> 8);
}

}  // namespace oragen

// The 16-bit block checksum as the builder writes it: the XOR of every 16-bit
// word of the block except word 8 (bytes 16-17), words taken as stored with
// the first byte low. Written independently of the reader's own check.
#pragma once

#include <cstdint>
#include <span>

namespace oragen {

std::uint16_t BlockChecksum(std::span<const std::uint8_t> block);

// Stores BlockChecksum at bytes 16-17 (first byte low), so the block passes.
void FixChecksum(std::span<std::uint8_t> block);

// Stores a checksum that is certain to be wrong.
void BreakChecksum(std::span<std::uint8_t> block);

}  // namespace oragen

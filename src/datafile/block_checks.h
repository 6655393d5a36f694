// Block-level checks: the block-size code of the header block and the
// 16-bit XOR checksum every formatted block carries in bytes 16-17.
#pragma once

#include <cstdint>
#include <span>

namespace kestrel {

// 2048, 4096, 8192, 16384 or 32768 for the codes 0x62, 0x82, 0xA2, 0xC2, 0xE2;
// -1 otherwise.
std::int32_t BlockSizeFromCode(std::uint8_t code);

// The size code Oracle writes for a block size; 0 for a size that has none.
std::uint8_t BlockSizeCode(std::int32_t blockSize);

// True when every byte is 0 (an unformatted block) or when the XOR of all
// 16-bit words except word 8 equals word 8. Words are taken as stored, so the
// result does not depend on the byte order. An odd trailing byte counts as a
// word with a zero high part.
bool BlockChecksumOk(std::span<const std::uint8_t> block);

// The checksum word a block must store at bytes 16-17 to pass BlockChecksumOk,
// computed as stored (first byte low).
std::uint16_t ComputeBlockChecksum(std::span<const std::uint8_t> block);

}  // namespace kestrel

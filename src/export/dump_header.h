// The fixed parts of an export dump file (conventional path, table mode,
// version line EXPORT:V10.02.01): the 2324-byte header with its character-set
// ID places, and the trailer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrel {

inline constexpr std::size_t kDumpHeaderSize = 2324;
inline constexpr std::size_t kDumpTrailerSize = 92;

using DumpHeaderBytes = std::array<std::uint8_t, kDumpHeaderSize>;

// The header as the export tool writes it for one database (character sets
// ZHS16GBK/AL16UTF16), ending with the opening `TABLE "` of the table line.
const DumpHeaderBytes& DumpHeaderTemplate();

// Offsets of the 16-bit big-endian character-set IDs in the header: the
// database character set (D) at four places, the national one (N) at two.
inline constexpr std::array<std::size_t, 4> kDatabaseCharsetOffsets{1, 46, 48, 2108};
inline constexpr std::array<std::size_t, 2> kNationalCharsetOffsets{50, 2110};

// The template with D and N written in; every other byte stays as it is.
DumpHeaderBytes DumpHeader(std::uint16_t databaseCharsetId, std::uint16_t nationalCharsetId);

// FF FF, "EXIT" 0A, "EXIT" 0A, then 80 bytes 00.
const std::array<std::uint8_t, kDumpTrailerSize>& DumpTrailer();

}  // namespace kestrel

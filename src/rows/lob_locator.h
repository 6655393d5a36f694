// The locator a LOB column (CLOB, NCLOB, BLOB) holds in the row, taken apart
// as docs/format/lobs.md describes it: where the value is, and its bytes when
// they are stored inline after the locator. Reads nothing outside the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/byte_reader.h"

namespace kestrel {

enum class LobPlace {
  kInline,     // the data follows the locator (BasicFile or SecureFile in row)
  kOutOfRow,   // the data lives in the LOB segment
  kMalformed,  // the locator is shorter than its fields say
};

struct LobLocator {
  LobPlace place = LobPlace::kMalformed;
  Bytes data;           // kInline: the value's bytes, a sub-span of the column value
  std::string problem;  // kMalformed: what is wrong, for "<bad value: ...>"
  // The locator's "Byte Length": 2 when a CLOB's data is UCS-2 (a
  // varying-width database), 1 otherwise; 0 when the locator is too short.
  std::uint16_t bytesPerCharacter = 0;
};

// Reads the locator stored as one LOB column value. Never fails: a locator
// cut short or whose inline length passes its end is kMalformed.
LobLocator ReadLobLocator(Bytes value);

// The locator's "Byte Length" field alone (0 when the value is too short).
std::uint16_t LobBytesPerCharacter(Bytes value);

// Where a locator out of row says its data is (docs/format/lobs.md).
enum class LobRoute {
  kIndex,      // only the LOB id: the chunks are found through the LOB index
  kChunkList,  // BasicFile inode with the chunk addresses in the locator
  kExtents,    // SecureFile header with an extent list
};

struct LobExtentRef {
  std::uint32_t rdba = 0;    // first block (big-endian in the locator)
  std::uint32_t blocks = 0;  // contiguous blocks from it
};

struct LobOutOfRow {
  LobRoute route = LobRoute::kIndex;
  Bytes lobId;                       // 10 bytes, the LOB index key; a sub-span of the value
  std::uint32_t fullBlocks = 0;      // kChunkList: blocks filled whole
  std::uint32_t lastBlockBytes = 0;  // kChunkList: bytes in the last block
  std::uint64_t length = 0;          // kExtents: the value's length in bytes
  std::vector<std::uint32_t> chunks;  // kChunkList: first block of each chunk
  std::vector<LobExtentRef> extents;  // kExtents
};

// Takes apart a locator that ReadLobLocator found out of row; nullopt when
// its fields do not fit the value. Never reads outside the value.
std::optional<LobOutOfRow> ReadOutOfRowLocator(Bytes value);

// Whether CLOB or NCLOB data of a column in character set charsetId is stored
// as UTF-16 (big-endian): true for the Unicode sets and for every other
// varying-width set (an Oracle name with 16 or more bits per character, not
// a "...FIXED" set); false for single-byte and unknown sets, whose data is in
// the set itself.
bool LobTextIsUtf16(std::int32_t charsetId);

}  // namespace kestrel

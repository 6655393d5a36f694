// LOB locators: the 20-byte header, then the BasicFile or SecureFile inode
// that says whether the value is inline. Field offsets and the order the inode
// flags are tested in are those of docs/format/lobs.md.
#include "rows/lob_locator.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "rows/charset_converter.h"
#include "rows/number_text.h"

namespace kestrel {
namespace {

constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kStorageFlagsAt = 5;
constexpr std::uint8_t kStorageInRow = 0x04;

constexpr std::size_t kByteLengthAt = 8;
constexpr std::size_t kLobIdAt = 10;
constexpr std::size_t kLobIdBytes = 10;

// Inode, from the start of the value.
constexpr std::size_t kInodeSizeAt = 20;
constexpr std::uint8_t kInodeExtentList = 0x40;
constexpr std::uint8_t kExtentWideCount = 0x20;
constexpr std::size_t kBasicBlocksAt = 24;
constexpr std::size_t kInodeFlagsAt = 22;
constexpr std::size_t kInodeFixedBytes = 24;  // header, inode size, flag word
constexpr std::uint8_t kInodeValid = 0x01;
constexpr std::uint8_t kInodeChunkList = 0x04;
constexpr std::uint8_t kInodeDataInRow = 0x08;

// BasicFile inline layout.
constexpr std::size_t kBasicLengthAt = 28;
constexpr std::size_t kBasicDataAt = 36;

// SecureFile header.
constexpr std::size_t kSecureWidthAt = 26;
constexpr std::size_t kSecureSkipAt = 27;
constexpr std::size_t kSecureLengthAt = 28;

LobLocator Malformed(std::string problem) { return {LobPlace::kMalformed, {}, std::move(problem)}; }

std::string NeedsBytes(const char* what, std::size_t needed, std::size_t got) {
  std::string text = what;
  text += " needs ";
  AppendDecimal(text, static_cast<std::int64_t>(needed));
  text += " bytes, got ";
  AppendDecimal(text, static_cast<std::int64_t>(got));
  return text;
}

// The length data bytes at dataAt, when the value holds them all.
LobLocator Inline(Bytes value, std::size_t dataAt, std::uint64_t length) {
  if (dataAt > value.size() || length > value.size() - dataAt) {
    return Malformed(NeedsBytes("LOB locator with inline data", dataAt + length, value.size()));
  }
  return {LobPlace::kInline, value.subspan(dataAt, static_cast<std::size_t>(length)), {}};
}

LobLocator SecureFileInline(const ByteView& view) {
  const std::size_t width = (*view.u8(kSecureWidthAt) & 0x03) + 1u;
  const std::uint8_t skip = *view.u8(kSecureSkipAt);
  if (skip < 1 || skip > 2) return Malformed("SecureFile LOB header skips neither 1 nor 2 bytes");
  const auto length = view.unsignedAt(kSecureLengthAt, width);
  if (!length) {
    return Malformed(NeedsBytes("SecureFile LOB header", kSecureLengthAt + width, view.size()));
  }
  return Inline(view.span(), kSecureLengthAt + width + skip, *length);
}

// Oracle's character-set names give the bits of one character after their
// region letters ("WE8ISO8859P1", "JA16SJIS", "AL32UTF8"); the Unicode sets
// UTF8 and UTFE carry no count.
bool NameIsVaryingWidth(std::string_view name) {
  if (name == "UTF8" || name == "UTFE") return true;
  if (name.ends_with("FIXED")) return false;
  std::size_t k = 0;
  while (k < name.size() && name[k] >= 'A' && name[k] <= 'Z') ++k;
  int bits = 0;
  for (; k < name.size() && name[k] >= '0' && name[k] <= '9' && bits < 1000; ++k) {
    bits = bits * 10 + (name[k] - '0');
  }
  return bits >= 16;
}

// Where the locator says the value is, and its inline bytes.
LobLocator LocatorPlace(Bytes value) {
  // Locator fields are row contents: big-endian on every platform.
  const ByteView view(value, ByteOrder::kBig);
  if (value.size() < kHeaderBytes)
    return Malformed(NeedsBytes("LOB locator", kHeaderBytes, value.size()));
  if (!(*view.u8(kStorageFlagsAt) & kStorageInRow)) return {LobPlace::kOutOfRow, {}, {}};
  if (value.size() < kInodeFixedBytes) {
    return Malformed(NeedsBytes("LOB locator", kInodeFixedBytes, value.size()));
  }
  const std::uint8_t flags = *view.u8(kInodeFlagsAt);
  if (flags & kInodeChunkList) return {LobPlace::kOutOfRow, {}, {}};
  if (flags & kInodeValid) {
    const auto length = view.u16(kBasicLengthAt);
    if (!length) return Malformed(NeedsBytes("LOB locator", kBasicDataAt, value.size()));
    return Inline(value, kBasicDataAt, *length);
  }
  if (flags & kInodeDataInRow) {
    if (value.size() < kSecureLengthAt) {
      return Malformed(NeedsBytes("SecureFile LOB header", kSecureLengthAt, value.size()));
    }
    return SecureFileInline(view);
  }
  return {LobPlace::kOutOfRow, {}, {}};
}

}  // namespace

bool LobTextIsUtf16(std::int32_t charsetId) {
  // Only the names are looked up: no iconv handle is opened, so one list
  // serves every thread.
  static const CharsetConverter list = CharsetConverter::BuiltIn();
  return NameIsVaryingWidth(list.name(charsetId));
}

std::optional<LobOutOfRow> ReadOutOfRowLocator(Bytes value) {
  const ByteView view(value, ByteOrder::kBig);
  const auto lobId = view.bytes(kLobIdAt, kLobIdBytes);
  if (!lobId) return std::nullopt;
  LobOutOfRow place;
  place.lobId = *lobId;
  const auto storage = view.u8(kStorageFlagsAt);
  if (!(*storage & kStorageInRow)) return place;  // the 20-byte locator: LOB index only
  const auto inodeSize = view.u16(kInodeSizeAt);
  const auto flags = view.u8(kInodeFlagsAt);
  if (!inodeSize || !flags) return std::nullopt;
  // The inode ends where its size says, never past the value.
  const std::size_t end = std::min<std::size_t>(value.size(), kInodeSizeAt + *inodeSize);
  if (*flags & kInodeChunkList) {
    const auto blocks = view.u32(kBasicBlocksAt);
    const auto bytes = view.u16(kBasicLengthAt);
    if (!blocks || !bytes) return std::nullopt;
    place.route = LobRoute::kChunkList;
    place.fullBlocks = *blocks;
    place.lastBlockBytes = *bytes;
    for (std::size_t at = kBasicDataAt; at + 4 <= end; at += 4) place.chunks.push_back(*view.u32(at));
    // No address in the locator: the LOB index has them.
    if (place.chunks.empty()) place.route = LobRoute::kIndex;
    return place;
  }
  if (!(*flags & kInodeExtentList)) return place;
  if (!view.has(kSecureLengthAt, 1)) return std::nullopt;
  const std::size_t width = (*view.u8(kSecureWidthAt) & 0x03) + 1u;
  const std::uint8_t skip = *view.u8(kSecureSkipAt);
  const auto length = view.unsignedAt(kSecureLengthAt, width);
  if (!length) return std::nullopt;
  place.route = LobRoute::kExtents;
  place.length = *length;
  // Entries: a flag byte, the first block's address, the block count in one
  // byte (two with flag 0x20), to the inode's end.
  std::size_t at = kSecureLengthAt + width + skip;
  while (at < end) {
    const auto entryFlags = view.u8(at);
    const std::size_t countBytes = (*entryFlags & kExtentWideCount) ? 2 : 1;
    if (at + 5 + countBytes > end) return std::nullopt;
    const auto rdba = view.u32(at + 1);
    const auto count = view.unsignedAt(at + 5, countBytes);
    if (!rdba || !count) return std::nullopt;
    place.extents.push_back({*rdba, static_cast<std::uint32_t>(*count)});
    at += 5 + countBytes;
  }
  return place;
}

std::uint16_t LobBytesPerCharacter(Bytes value) {
  return ByteView(value, ByteOrder::kBig).u16(kByteLengthAt).value_or(0);
}

LobLocator ReadLobLocator(Bytes value) {
  LobLocator locator = LocatorPlace(value);
  locator.bytesPerCharacter = LobBytesPerCharacter(value);
  return locator;
}

}  // namespace kestrel

// LOB locators: the 20-byte header, then the BasicFile or SecureFile inode
// that says whether the value is inline. Field offsets and the order the inode
// flags are tested in are those of docs/format/lobs.md.
#include "rows/lob_locator.h"

#include <cstdint>
#include <string_view>

#include "rows/charset_converter.h"
#include "rows/number_text.h"

namespace kestrel {
namespace {

constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kStorageFlagsAt = 5;
constexpr std::uint8_t kStorageInRow = 0x04;

// Inode, from the start of the value.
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

}  // namespace

bool LobTextIsUtf16(std::int32_t charsetId) {
  // Only the names are looked up: no iconv handle is opened, so one list
  // serves every thread.
  static const CharsetConverter list = CharsetConverter::BuiltIn();
  return NameIsVaryingWidth(list.name(charsetId));
}

LobLocator ReadLobLocator(Bytes value) {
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

}  // namespace kestrel

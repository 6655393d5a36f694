// The dump header template, assembled from its pieces in file order, and the trailer.
#include "export/dump_header.h"

#include <initializer_list>
#include <string_view>

namespace kestrel {
namespace {

// Appends pieces to a fixed-size image, checking at compile time that they
// fill it exactly.
template <std::size_t N>
struct ByteImage {
  std::array<std::uint8_t, N> bytes{};
  std::size_t size = 0;

  constexpr void add(std::initializer_list<std::uint8_t> piece) {
    for (const std::uint8_t b : piece) bytes[size++] = b;
  }
  constexpr void text(std::string_view piece) {
    for (const char c : piece) bytes[size++] = static_cast<std::uint8_t>(c);
  }
  constexpr void fill(std::uint8_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[size++] = value;
  }
};

// The character-set block that appears twice in the header.
constexpr void AddNlsBlock(ByteImage<kDumpHeaderSize>& h) {
  h.add({0x60, 0x01, 0x24, 0x0F, 0x05, 0x0B, 0x0C, 0x03, 0x0C, 0x0C, 0x05, 0x04, 0x05, 0x0D,
         0x06, 0x09, 0x07, 0x08, 0x05, 0x05, 0x05, 0x05, 0x05, 0x0F, 0x05, 0x05, 0x05, 0x05,
         0x05, 0x0A, 0x05, 0x05, 0x05, 0x05, 0x05, 0x04, 0x05, 0x06, 0x07, 0x08, 0x08, 0x23,
         0x47, 0x23, 0x23, 0x08, 0x11, 0x23, 0x08, 0x11, 0x41, 0xB0, 0x23, 0x00, 0x83});
}

constexpr ByteImage<kDumpHeaderSize> BuildTemplate() {
  ByteImage<kDumpHeaderSize> h;
  h.add({0x03, 0x03, 0x54});
  h.text("EXPORT:V10.02.01\n");
  h.text("DEXPU\n");  // D and the user name the file was exported by
  h.text("RTABLES\n");
  h.text("2048\n");  // the export buffer size
  h.text("0\n");
  h.text("20\n");
  h.text("0\n");
  h.add({0x03, 0x54, 0x03, 0x54, 0x07, 0xD0, 0x00, 0x01});
  h.fill(0x00, 9);
  h.add({0x0E, 0x00});
  h.fill(0x20, 36);
  // The export date, in GBK: a weekday, a month, " 28 10:18:27 2014".
  h.add({0xD0, 0xC7, 0xC6, 0xDA, 0xCB, 0xC4, 0x20, 0x38, 0xD4, 0xC2, 0x20, 0x32, 0x38, 0x20,
         0x31, 0x30, 0x3A, 0x31, 0x38, 0x3A, 0x32, 0x37, 0x20, 0x32, 0x30, 0x31, 0x34});
  h.text("c:\\testdmp.DMP");
  h.fill(0x00, 1906);  // up to 2048
  h.add({0x64});
  h.fill(0x00, 4);
  AddNlsBlock(h);
  h.add({0x03, 0x54, 0x07, 0xD0, 0x03});
  h.fill(0x00, 37);
  h.add({0x64});
  h.fill(0x00, 4);
  AddNlsBlock(h);
  h.add({0x03, 0x54, 0x03, 0x54, 0x03});  // these two IDs stay as they are
  h.fill(0x00, 37);
  h.add({0x06, 0x00});
  h.text("+00:00");
  h.add({0x00, 0x00, 0x04, 0x00});
  h.text("BYTE");
  h.add({0x06, 0x00});
  h.text("UNUSED");
  h.add({0x01, 0x00});
  h.text("2");
  h.add({0x0B, 0x00});
  h.text("INTERPRETED");
  h.add({0x0B, 0x00});
  h.text("DISABLE:ALL");
  h.add({0x00, 0x00, 0x0A});
  h.text("METRICST\n");
  h.text("TABLE \"");
  return h;
}

constexpr ByteImage<kDumpHeaderSize> kTemplate = BuildTemplate();
static_assert(kTemplate.size == kDumpHeaderSize, "the header pieces must fill 2324 bytes");

constexpr std::array<std::uint8_t, kDumpTrailerSize> BuildTrailer() {
  ByteImage<kDumpTrailerSize> t;
  t.add({0xFF, 0xFF});
  t.text("EXIT\nEXIT\n");
  t.fill(0x00, 80);
  return t.bytes;
}

constexpr std::array<std::uint8_t, kDumpTrailerSize> kTrailer = BuildTrailer();

void PutBigEndian(DumpHeaderBytes& header, std::size_t offset, std::uint16_t value) {
  header[offset] = static_cast<std::uint8_t>(value >> 8);
  header[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

const DumpHeaderBytes& DumpHeaderTemplate() { return kTemplate.bytes; }

DumpHeaderBytes DumpHeader(std::uint16_t databaseCharsetId, std::uint16_t nationalCharsetId) {
  DumpHeaderBytes header = kTemplate.bytes;
  for (const std::size_t offset : kDatabaseCharsetOffsets) {
    PutBigEndian(header, offset, databaseCharsetId);
  }
  for (const std::size_t offset : kNationalCharsetOffsets) {
    PutBigEndian(header, offset, nationalCharsetId);
  }
  return header;
}

const std::array<std::uint8_t, kDumpTrailerSize>& DumpTrailer() { return kTrailer; }

}  // namespace kestrel

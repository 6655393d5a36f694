// UTF-8 checking (ill-formed parts replaced the way the Unicode standard
// recommends) and big-endian UTF-16 to UTF-8.
#include "rows/unicode_text.h"

namespace kestrel {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

void AppendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 2);
  } else if (cp < 0x10000) {
    const char bytes[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[4] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 4);
  }
}

void AppendCheckedUtf8(std::string& out, Bytes bytes) {
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Copy the longest well-formed run in one append.
    const std::size_t runStart = i;
    std::size_t badLength = 0;
    while (i < size) {
      const std::uint8_t lead = bytes[i];
      if (lead < 0x80) {
        ++i;
        continue;
      }
      // Length and allowed range of the second byte for this lead byte.
      std::size_t length = 0;
      std::uint8_t low = 0x80, high = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
      }
      if (length == 0) {
        badLength = 1;
        break;
      }
      std::size_t good = 1;
      if (i + 1 < size && bytes[i + 1] >= low && bytes[i + 1] <= high) {
        good = 2;
        while (good < length && i + good < size && IsContinuation(bytes[i + good])) ++good;
      }
      if (good < length) {
        badLength = good;
        break;
      }
      i += length;
    }
    out.append(reinterpret_cast<const char*>(bytes.data() + runStart), i - runStart);
    if (badLength > 0) {
      AppendCodePoint(out, kReplacement);
      i += badLength;
    }
  }
}

void AppendUtf16BeAsUtf8(std::string& out, Bytes bytes, std::size_t maxUnits) {
  const ByteView view(bytes, ByteOrder::kBig);
  std::size_t units = bytes.size() / 2;
  if (units > maxUnits) units = maxUnits;
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t unit = *view.u16(2 * k);
    if (unit == 0) return;
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
      const std::uint32_t next = *view.u16(2 * k + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendCodePoint(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
}

}  // namespace kestrel

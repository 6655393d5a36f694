// UTF-8 checking (ill-formed parts replaced the way the Unicode standard
// recommends), CESU-8 surrogate pairs joined, and big-endian UTF-16 to UTF-8.
#include "rows/unicode_text.h"

#include <utility>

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

namespace {

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 code unit of the three bytes ED xx yy at i, when they are a whole
// encoded surrogate (xx in A0..BF, yy a continuation byte); 0 otherwise.
std::uint32_t EncodedSurrogateAt(Bytes bytes, std::size_t i) {
  if (i + 2 >= bytes.size() || bytes[i] != 0xED || bytes[i + 1] < 0xA0 || bytes[i + 1] > 0xBF ||
      !IsContinuation(bytes[i + 2])) {
    return 0;
  }
  return 0xD000 | ((std::uint32_t{bytes[i + 1]} & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
}

// The UTF-8 check; with surrogatePairs, three-byte surrogates are CESU-8 units
// instead of ill-formed bytes.
void AppendUtf8(std::string& out, Bytes bytes, bool surrogatePairs) {
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Copy the longest well-formed run in one append.
    const std::size_t runStart = i;
    std::size_t badLength = 0;
    std::uint32_t surrogate = 0;
    while (i < size) {
      const std::uint8_t lead = bytes[i];
      if (lead < 0x80) {
        ++i;
        continue;
      }
      if (surrogatePairs && (surrogate = EncodedSurrogateAt(bytes, i)) != 0) break;
      // Length and allowed range of the second byte for this lead byte.
      std::size_t length = 0;
      std::uint8_t low = 0x80, high = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;                      // overlong
        if (lead == 0xED && !surrogatePairs) high = 0x9F;  // surrogates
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
    if (surrogate != 0) {
      // A high surrogate directly followed by a low one is one character
      // beyond U+FFFF; any other surrogate is one lost character.
      const std::uint32_t next = EncodedSurrogateAt(bytes, i + 3);
      if (IsHighSurrogate(surrogate) && IsLowSurrogate(next)) {
        AppendCodePoint(out, 0x10000 + ((surrogate - 0xD800) << 10) + (next - 0xDC00));
        i += 6;
      } else {
        AppendCodePoint(out, kReplacement);
        i += 3;
      }
    } else if (badLength > 0) {
      AppendCodePoint(out, kReplacement);
      i += badLength;
    }
  }
}

}  // namespace

void AppendCheckedUtf8(std::string& out, Bytes bytes) { AppendUtf8(out, bytes, false); }

void AppendCesu8AsUtf8(std::string& out, Bytes bytes) { AppendUtf8(out, bytes, true); }

namespace {

// Big-endian UTF-16 units [0, units) as UTF-8; with stopAtZero the text ends
// at its first zero unit.
void AppendUtf16BeUnits(std::string& out, Bytes bytes, std::size_t units, bool stopAtZero) {
  const ByteView view(bytes, ByteOrder::kBig);
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t unit = *view.u16(2 * k);
    if (unit == 0 && stopAtZero) return;
    if (IsHighSurrogate(unit) && k + 1 < units) {
      const std::uint32_t next = *view.u16(2 * k + 2);
      if (IsLowSurrogate(next)) {
        AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++k;
        continue;
      }
    }
    AppendCodePoint(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
}

}  // namespace

void AppendUtf16BeAsUtf8(std::string& out, Bytes bytes, std::size_t maxUnits) {
  std::size_t units = bytes.size() / 2;
  if (units > maxUnits) units = maxUnits;
  AppendUtf16BeUnits(out, bytes, units, true);
}

void AppendWholeUtf16BeAsUtf8(std::string& out, Bytes bytes) {
  AppendUtf16BeUnits(out, bytes, bytes.size() / 2, false);
  if (bytes.size() % 2 != 0) AppendCodePoint(out, kReplacement);
}

void AppendUtf8AsCesu8(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i + k]));
    };
    if ((byte(0) & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      const std::uint32_t cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                               ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
      const std::uint32_t offset = cp - 0x10000;
      AppendCodePoint(out, 0xD800 + (offset >> 10));
      AppendCodePoint(out, 0xDC00 + (offset & 0x3FF));
      i += 4;
    } else {
      out += utf8[i++];
    }
  }
}

void SwapUtf16Units(std::span<std::uint8_t> data) {
  for (std::size_t k = 0; k + 1 < data.size(); k += 2) std::swap(data[k], data[k + 1]);
}

}  // namespace kestrel

// CharsetConverter: the character-set list parsed into an id-indexed table,
// one lazily opened iconv handle per character set, and a shortcut that skips
// iconv for values made only of bytes the set maps to the same ASCII byte.
#include "rows/charset_converter.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "common/integer_text.h"
#include "common/trim.h"
#include "rows/unicode_text.h"

namespace kestrel {

namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);
constexpr std::int32_t kLargestId = 65535;

std::string_view NextField(std::string_view& line) {
  const std::size_t bar = line.find('|');
  std::string_view field = line.substr(0, bar);
  line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
  return field;
}

// iconv takes non-const char pointers; it never writes through the input one.
char* IconvInput(const std::uint8_t* bytes) {
  return const_cast<char*>(reinterpret_cast<const char*>(bytes));
}

}  // namespace

struct CharsetConverter::Entry {
  std::int32_t id = 0;
  std::string name;
  std::string iconvName;
  // Filled on first use.
  mutable bool opened = false;
  mutable iconv_t handle = kNoHandle;
  // asciiSame[b]: the byte b alone converts to the same byte, so text made
  // only of such bytes needs no conversion.
  mutable std::array<bool, 128> asciiSame{};
  // UTF-8 to the set, opened on first use.
  mutable bool reverseOpened = false;
  mutable iconv_t reverseHandle = kNoHandle;
};

CharsetConverter::CharsetConverter(std::string_view listText) {
  while (!listText.empty()) {
    const std::size_t newline = listText.find('\n');
    std::string_view line = listText.substr(0, newline);
    listText =
        newline == std::string_view::npos ? std::string_view() : listText.substr(newline + 1);
    line = TrimControls(line);
    if (line.empty() || line.front() == '#') continue;
    const auto parsedId = ParseDecimal<std::int32_t>(TrimControls(NextField(line)));
    if (!parsedId || *parsedId < 0 || *parsedId > kLargestId) continue;
    const std::int32_t id = *parsedId;
    Entry entry;
    entry.id = id;
    entry.name = std::string(TrimControls(NextField(line)));
    entry.iconvName = std::string(TrimControls(NextField(line)));
    if (static_cast<std::size_t>(id) >= indexById_.size()) indexById_.resize(id + 1, -1);
    if (indexById_[id] >= 0) {
      entries_[indexById_[id]] = std::move(entry);  // a later line for the same id wins
    } else {
      indexById_[id] = static_cast<std::int32_t>(entries_.size());
      entries_.push_back(std::move(entry));
    }
  }
}

CharsetConverter CharsetConverter::BuiltIn() { return CharsetConverter(BuiltInListText()); }

CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : entries_(std::move(other.entries_)), indexById_(std::move(other.indexById_)) {
  other.entries_.clear();
  other.indexById_.clear();
}

CharsetConverter& CharsetConverter::operator=(CharsetConverter&& other) noexcept {
  if (this != &other) {
    closeAll();
    entries_ = std::move(other.entries_);
    indexById_ = std::move(other.indexById_);
    other.entries_.clear();
    other.indexById_.clear();
  }
  return *this;
}

CharsetConverter::~CharsetConverter() { closeAll(); }

void CharsetConverter::closeAll() {
  for (Entry& entry : entries_) {
    if (entry.handle != kNoHandle) iconv_close(entry.handle);
    if (entry.reverseHandle != kNoHandle) iconv_close(entry.reverseHandle);
    entry.handle = kNoHandle;
    entry.reverseHandle = kNoHandle;
  }
}

const CharsetConverter::Entry* CharsetConverter::find(std::int32_t charsetId) const {
  if (charsetId < 0 || static_cast<std::size_t>(charsetId) >= indexById_.size()) return nullptr;
  const std::int32_t index = indexById_[charsetId];
  return index < 0 ? nullptr : &entries_[index];
}

std::string_view CharsetConverter::name(std::int32_t charsetId) const {
  const Entry* entry = find(charsetId);
  return entry ? std::string_view(entry->name) : std::string_view();
}

std::string_view CharsetConverter::iconvName(std::int32_t charsetId) const {
  const Entry* entry = find(charsetId);
  return entry ? std::string_view(entry->iconvName) : std::string_view();
}

std::int32_t CharsetConverter::idOf(std::string_view oracleName) const {
  for (const Entry& entry : entries_) {
    if (entry.name == oracleName) return entry.id;
  }
  return 0;
}

void CharsetConverter::openReverse(const Entry& entry) const {
  entry.reverseOpened = true;
  if (!entry.iconvName.empty()) entry.reverseHandle = iconv_open(entry.iconvName.c_str(), "UTF-8");
}

std::size_t CharsetConverter::AppendFromUtf8(std::int32_t charsetId, std::string_view utf8,
                                             std::string& out) const {
  const Entry* entry = find(charsetId);
  if (entry && !entry->reverseOpened) openReverse(*entry);
  const bool plainAscii = std::all_of(utf8.begin(), utf8.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII is the same bytes in every set the dictionary can be stored in,
  // except the stateful and EBCDIC ones, which iconv handles below.
  if (!entry || entry->reverseHandle == kNoHandle ||
      (plainAscii && entry->opened && std::all_of(utf8.begin(), utf8.end(), [entry](char c) {
         return entry->asciiSame[static_cast<unsigned char>(c)];
       }))) {
    out.append(utf8);
    return 0;
  }
  iconv_t handle = entry->reverseHandle;
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  std::string converted(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  std::size_t written = 0;
  std::size_t unmapped = 0;
  bool flushing = false;
  for (;;) {
    if (converted.size() - written < 16) converted.resize(converted.size() * 2);
    char* outPointer = converted.data() + written;
    std::size_t outLeft = converted.size() - written;
    const std::size_t result = flushing ? iconv(handle, nullptr, nullptr, &outPointer, &outLeft)
                                        : iconv(handle, &in, &inLeft, &outPointer, &outLeft);
    written = static_cast<std::size_t>(outPointer - converted.data());
    if (result != kIconvFailed) {
      if (flushing) break;
      flushing = true;  // stateful sets end in their initial shift state
      continue;
    }
    if (errno == E2BIG) {
      converted.resize(converted.size() * 2);
    } else if (errno == EILSEQ && !flushing && inLeft > 0) {
      // A character the set has no bytes for: '?' as Oracle writes it, and
      // the whole UTF-8 sequence skipped.
      converted[written++] = '?';
      ++unmapped;
      do {
        ++in;
        --inLeft;
      } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    } else {
      // Not UTF-8 after all (it was never decoded from a known set).
      out.append(utf8);
      return 0;
    }
  }
  converted.resize(written);
  out += converted;
  return unmapped;
}

void CharsetConverter::open(const Entry& entry) const {
  entry.opened = true;
  if (entry.iconvName.empty()) return;
  entry.handle = iconv_open("UTF-8", entry.iconvName.c_str());
  if (entry.handle == kNoHandle) return;
  // Probe each ASCII byte on its own, from the initial shift state. Bytes that
  // start escapes or shifts (ESC, SO, SI, '~' in HZ, '+' in UTF-7) or that mean
  // something else (EBCDIC) fail the probe, so the shortcut stays exact.
  for (std::uint8_t b = 1; b < 0x80; ++b) {
    iconv(entry.handle, nullptr, nullptr, nullptr, nullptr);
    std::uint8_t input = b;
    char* in = IconvInput(&input);
    std::size_t inLeft = 1;
    char output[8];
    char* outPointer = output;
    std::size_t outLeft = sizeof output;
    const std::size_t result = iconv(entry.handle, &in, &inLeft, &outPointer, &outLeft);
    const bool flushed =
        iconv(entry.handle, nullptr, nullptr, &outPointer, &outLeft) != kIconvFailed;
    entry.asciiSame[b] = result != kIconvFailed && flushed && inLeft == 0 &&
                         outPointer == output + 1 && output[0] == static_cast<char>(b);
  }
}

void CharsetConverter::AppendUtf8(std::int32_t charsetId, Bytes text, std::string& out) const {
  const Entry* entry = find(charsetId);
  if (entry && !entry->opened) open(*entry);
  if (!entry || entry->handle == kNoHandle) {
    out.append(reinterpret_cast<const char*>(text.data()), text.size());
    return;
  }
  bool plainAscii = true;
  for (std::uint8_t b : text) {
    if (b >= 0x80 || !entry->asciiSame[b]) {
      plainAscii = false;
      break;
    }
  }
  if (plainAscii) {
    out.append(reinterpret_cast<const char*>(text.data()), text.size());
    return;
  }
  convert(*entry, text, out);
}

void CharsetConverter::convert(const Entry& entry, Bytes text, std::string& out) const {
  iconv(entry.handle, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  char* in = IconvInput(text.data());
  std::size_t inLeft = text.size();
  std::size_t written = out.size();
  out.resize(written + text.size() * 3 + 16);
  auto replacement = [&] {
    std::string mark;
    AppendCodePoint(mark, 0xFFFD);
    if (out.size() - written < mark.size()) out.resize(out.size() + 16);
    out.replace(written, mark.size(), mark);
    written += mark.size();
  };
  bool flushing = false;
  for (;;) {
    char* outPointer = out.data() + written;
    std::size_t outLeft = out.size() - written;
    const std::size_t result = flushing
                                   ? iconv(entry.handle, nullptr, nullptr, &outPointer, &outLeft)
                                   : iconv(entry.handle, &in, &inLeft, &outPointer, &outLeft);
    written = static_cast<std::size_t>(outPointer - out.data());
    if (result != kIconvFailed) {
      if (flushing) break;
      flushing = true;  // stateful sets may still have bytes to emit
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
    } else if (errno == EILSEQ && !flushing) {
      replacement();
      ++in;
      --inLeft;
    } else {
      // EINVAL: the text ends inside a character.
      if (!flushing) replacement();
      break;
    }
  }
  out.resize(written);
}

}  // namespace kestrel

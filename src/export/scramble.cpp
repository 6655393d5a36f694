// Scrambling and unscrambling one line of the character-set file.
#include "export/scramble.h"

#include "common/hex_text.h"

namespace kestrel {
namespace {

// Reads the two hex digits at at and at+1 as one byte, high digit first; the caller keeps at+1
// inside the line. nullopt when either one is not a hex digit.
std::optional<std::uint8_t> PairValue(std::string_view line, std::size_t at) {
  const int high = HexDigitValue(line[at]);
  const int low = HexDigitValue(line[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high << 4 | low);
}

void AppendPair(std::string& out, std::uint8_t value) { AppendHex(out, {&value, 1}); }

// The key's characters in order, starting over after the last one.
class KeyCycle {
 public:
  explicit KeyCycle(std::string_view key) : key_(key) {}
  std::uint8_t next() {
    // An empty key gives 0, which leaves the chain unchanged under XOR and keeps the modulo below
    // from dividing by zero.
    if (key_.empty()) return 0;
    const auto code = static_cast<std::uint8_t>(key_[position_]);
    position_ = (position_ + 1) % key_.size();
    return code;
  }

 private:
  std::string_view key_;
  std::size_t position_ = 0;
};

}  // namespace

std::string ScrambleLine(std::string_view text, std::string_view key, std::uint8_t seed) {
  std::string out;
  // Two digits for each text byte, plus the seed's pair.
  out.reserve(2 * (text.size() + 1));
  KeyCycle keys(key);
  unsigned chain = seed;
  AppendPair(out, seed);
  for (const char c : text) {
    // Worked: seed 16, byte 65 and key byte 3 give (16+65)%255 = 81, then 81 XOR 3 = 82, written
    // as 52; the next byte chains from 82.
    chain = ((chain + static_cast<std::uint8_t>(c)) % 255) ^ keys.next();
    AppendPair(out, static_cast<std::uint8_t>(chain));
  }
  return out;
}

std::optional<std::string> UnscrambleLine(std::string_view line, std::string_view key) {
  if (line.size() < 2) return std::nullopt;
  const auto first = PairValue(line, 0);
  if (!first) return std::nullopt;
  unsigned previous = *first;
  KeyCycle keys(key);
  std::string out;
  out.reserve(line.size() / 2);
  // Stepping by pairs from 2 skips the seed pair and drops a trailing lone digit.
  for (std::size_t at = 2; at + 1 < line.size(); at += 2) {
    const auto current = PairValue(line, at);
    if (!current) return std::nullopt;
    // Both sides start the key at its first character and advance it once per byte, so the key
    // bytes line up: 82 XOR 3 = 81, and 81 - 16 gives back 65.
    const unsigned x = *current ^ keys.next();
    // x is (previous + byte) mod 255: undo the sum, wrapping below zero.
    const unsigned byte = x > previous ? x - previous : x + 255 - previous;
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(byte)));
    previous = *current;
  }
  return out;
}

}  // namespace kestrel

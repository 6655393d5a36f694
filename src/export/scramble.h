// The scrambled line form of the character-set file: each plain line becomes
// hexadecimal digit pairs, chained through the previous byte and a cycling key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// Scrambles text with key, starting from the byte seed (the first digit pair).
// The caller chooses the seed: the character-set file tool takes it from a
// fixed-seed generator so the shipped file is the same on every build.
// Digits are upper-case; an empty key scrambles with nothing but the chain.
std::string ScrambleLine(std::string_view text, std::string_view key, std::uint8_t seed);

// The inverse of ScrambleLine: every digit pair after the first gives one
// byte; a trailing single digit is ignored; both cases of hexadecimal digits
// are read. nullopt when the line has fewer than two digits or a character
// that is not a hexadecimal digit. Returns the scrambled text exactly for
// every text without the bytes 00 and, after a chain value of FF, FF.
std::optional<std::string> UnscrambleLine(std::string_view line, std::string_view key);

}  // namespace kestrel

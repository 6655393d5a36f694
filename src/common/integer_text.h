// Whole decimal integers read from text: a sign, digits and nothing else, in
// the range of the type asked for. Every reader of numbers typed by the user,
// given on the command line or decoded from a row goes through these.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace kestrel {

// An optional '-' and at least one digit, nothing before or after; nullopt
// for anything else and for a value out of Int's range.
template <typename Int>
std::optional<Int> ParseDecimal(std::string_view text) {
  Int value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The same with a '+' allowed in place of the '-', as people type numbers.
template <typename Int>
std::optional<Int> ParseSignedDecimal(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return ParseDecimal<Int>(text);
}

}  // namespace kestrel

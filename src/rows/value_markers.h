// The texts the value decoder shows instead of a value whose bytes are
// malformed: "<bad value: WHAT>", for example "<bad value: DATE needs 7 bytes, got 3>";
// instead of a LOB whose data is not in the row; and instead of a value lost
// with a piece of its row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rows/number_text.h"

namespace kestrel {

// Shown for a LOB whose data lives in the LOB segment, not in the row.
inline constexpr std::string_view kLobOutOfRowText = "<LOB out of row>";

// Appended to the part of a LOB read from its segment up to the first chunk
// that could not be read (outside its file, wrong block type or object,
// damaged): the value is cut there.
inline constexpr std::string_view kLobCutText = "<LOB cut: a chunk cannot be read>";

// Before the reason of a value lost with an unreachable piece of its row:
// "<lost: chain broken at file 4 block 130 slot 2: no such slot>".
inline constexpr std::string_view kLostValuePrefix = "<lost: ";

inline void AppendBadValue(std::string& out, std::string_view what) {
  out += "<bad value: ";
  out += what;
  out += '>';
}

inline void AppendTooShort(std::string& out, std::string_view typeName, std::size_t needed,
                           std::size_t got) {
  out += "<bad value: ";
  out += typeName;
  out += " needs ";
  AppendDecimal(out, static_cast<std::int64_t>(needed));
  out += " bytes, got ";
  AppendDecimal(out, static_cast<std::int64_t>(got));
  out += '>';
}

}  // namespace kestrel

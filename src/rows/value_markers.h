// The texts the value decoder shows instead of a value whose bytes are
// malformed: "<bad value: WHAT>", for example "<bad value: DATE needs 7 bytes, got 3>".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rows/number_text.h"

namespace kestrel {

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

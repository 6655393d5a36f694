// The decimal point of the process's numeric locale: numbers are written with
// it in the grid and read back with it when they are inserted.
#pragma once

#include <clocale>

namespace kestrel {

inline char LocaleDecimalPoint() {
  const std::lconv* conventions = std::localeconv();
  if (conventions && conventions->decimal_point && conventions->decimal_point[0]) {
    return conventions->decimal_point[0];
  }
  return '.';
}

}  // namespace kestrel

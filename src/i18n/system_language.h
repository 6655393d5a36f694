// The system language identifier (the Windows numbering the program uses, e.g.
// 2052 for Simplified Chinese), derived from the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr std::int16_t kLangIdEnglishUs = 1033;

// The first non-empty of LC_ALL, LC_MESSAGES and LANG; "" when all are unset.
std::string LocaleNameFromEnvironment();

// "zh_CN.UTF-8", "de_DE@euro", "ja_JP" ... -> its language identifier. The
// codeset and modifier are ignored; a known language with an unknown country
// gets that language's main identifier; anything else (including "C" and
// "POSIX") gives 1033.
std::int16_t LangIdFromLocaleName(std::string_view localeName);

// LangIdFromLocaleName(LocaleNameFromEnvironment()).
std::int16_t SystemLangId();

}  // namespace kestrel

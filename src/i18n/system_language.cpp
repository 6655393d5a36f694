// Maps the process locale to the language identifiers the program compares
// against (the five Chinese ones above all).
#include "i18n/system_language.h"

#include <array>
#include <cstdlib>

namespace kestrel {
namespace {

struct LocaleLangId {
  std::string_view locale;  // language_COUNTRY
  std::int16_t langId;
};

// For each language its main identifier comes first; a locale whose country
// is not listed falls back to it.
constexpr std::array kLangIds = {
    LocaleLangId{"zh_CN", 2052}, LocaleLangId{"zh_TW", 1028}, LocaleLangId{"zh_HK", 3076},
    LocaleLangId{"zh_SG", 4100}, LocaleLangId{"zh_MO", 5124}, LocaleLangId{"en_US", 1033},
    LocaleLangId{"en_GB", 2057}, LocaleLangId{"en_AU", 3081}, LocaleLangId{"en_CA", 4105},
    LocaleLangId{"en_IE", 6153}, LocaleLangId{"en_NZ", 5129}, LocaleLangId{"de_DE", 1031},
    LocaleLangId{"de_CH", 2055}, LocaleLangId{"de_AT", 3079}, LocaleLangId{"fr_FR", 1036},
    LocaleLangId{"fr_BE", 2060}, LocaleLangId{"fr_CA", 3084}, LocaleLangId{"fr_CH", 4108},
    LocaleLangId{"ja_JP", 1041}, LocaleLangId{"ko_KR", 1042}, LocaleLangId{"ru_RU", 1049},
    LocaleLangId{"es_ES", 3082}, LocaleLangId{"es_MX", 2058}, LocaleLangId{"it_IT", 1040},
    LocaleLangId{"it_CH", 2064}, LocaleLangId{"pt_BR", 1046}, LocaleLangId{"pt_PT", 2070},
    LocaleLangId{"nl_NL", 1043}, LocaleLangId{"nl_BE", 2067}, LocaleLangId{"pl_PL", 1045},
    LocaleLangId{"sv_SE", 1053}, LocaleLangId{"da_DK", 1030}, LocaleLangId{"fi_FI", 1035},
    LocaleLangId{"nb_NO", 1044}, LocaleLangId{"cs_CZ", 1029}, LocaleLangId{"el_GR", 1032},
    LocaleLangId{"hu_HU", 1038}, LocaleLangId{"tr_TR", 1055}, LocaleLangId{"uk_UA", 1058},
    LocaleLangId{"ar_SA", 1025}, LocaleLangId{"he_IL", 1037}, LocaleLangId{"th_TH", 1054},
    LocaleLangId{"vi_VN", 1066}, LocaleLangId{"id_ID", 1057}, LocaleLangId{"ro_RO", 1048},
    LocaleLangId{"bg_BG", 1026}, LocaleLangId{"hr_HR", 1050}, LocaleLangId{"sk_SK", 1051},
    LocaleLangId{"sl_SI", 1060},
};

}  // namespace

std::string LocaleNameFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value && *value) return value;
  }
  return {};
}

std::int16_t LangIdFromLocaleName(std::string_view localeName) {
  // Drop ".codeset" and "@modifier"; accept "zh-CN" as well as "zh_CN".
  const auto end = localeName.find_first_of(".@");
  // With no "." or "@", end is npos and substr keeps the whole name.
  std::string name(localeName.substr(0, end));
  for (char& c : name) {
    // Both separators are normalised before the exact match below, so "zh-TW.Big5" becomes "zh_TW"
    // and matches directly.
    if (c == '-') c = '_';
  }
  // An exact language_COUNTRY match wins over the language fallback below.
  for (const LocaleLangId& entry : kLangIds) {
    if (entry.locale == name) return entry.langId;
  }
  // Without "_", find gives npos and the whole name is the language, so "de" stays "de".
  const std::string_view language = std::string_view(name).substr(0, name.find('_'));
  // A one-letter name such as "C", or an empty environment, cannot be a language code and gives
  // English at once.
  if (language.size() < 2) return kLangIdEnglishUs;
  for (const LocaleLangId& entry : kLangIds) {
    // The scan stops at the first entry of that language, which the table lists as its main
    // identifier; "de_LU" finds no exact entry and gets de_DE's.
    if (entry.locale.substr(0, entry.locale.find('_')) == language) return entry.langId;
  }
  // Unknown languages, including "POSIX", end here.
  return kLangIdEnglishUs;
}

std::int16_t SystemLangId() { return LangIdFromLocaleName(LocaleNameFromEnvironment()); }

}  // namespace kestrel

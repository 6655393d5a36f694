// The process locale decides the language identifier; the Chinese ones make
// the chooser preselect the local language.
#include "i18n/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrel {
namespace {

// Each locale name maps to one identifier: the codeset after "." and the modifier after "@" do not
// change the result, zh-CN and a bare zh give the same id as zh_CN, and a known language with an
// unlisted country gets that language's main id. C, POSIX, C.UTF-8, an empty name and an unknown
// one all give 1033, the same id as en_US.
TEST(LangIdFromLocaleName, MapsLocalesToTheirIdentifiers) {
  struct Case {
    const char* locale;
    int langId;
  };
  const Case cases[] = {
      {"zh_TW.UTF-8", 1028},
      {"zh_CN.UTF-8", 2052},
      {"zh_HK", 3076},
      {"zh_SG.GB2312", 4100},
      {"zh_MO.UTF-8", 5124},
      {"en_US.UTF-8", 1033},
      {"en_GB.UTF-8", 2057},
      {"de_DE@euro", 1031},
      {"fr_FR.UTF-8", 1036},
      {"ja_JP.eucJP", 1041},
      {"ko_KR", 1042},
      {"ru_RU.KOI8-R", 1049},
      {"es_ES", 3082},
      {"it_IT", 1040},
      {"pt_BR.UTF-8", 1046},
      {"zh-CN", 2052},
      {"de_LU.UTF-8", 1031},  // known language, unlisted country: the language's main id
      {"zh", 2052},
      {"C", 1033},
      {"POSIX", 1033},
      {"C.UTF-8", 1033},
      {"", 1033},
      {"xx_YY", 1033},
  };
  for (const Case& c : cases) {
    // The trace labels a failure with its locale, so the failing row of the table can be told
    // apart.
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(LangIdFromLocaleName(c.locale), c.langId);
  }
}

// Sets the three locale variables for one case and puts the old values back.
class LocaleVariables {
 public:
  // Each variable's old value is saved before it is changed. A null argument unsets the variable
  // rather than setting it empty, so the cases can tell unset from empty.
  LocaleVariables(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* values[] = {lcAll, lcMessages, lang};
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      // The value is copied now because the pointer getenv returns is not guaranteed to stay valid
      // once setenv is called.
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(kNames[i], values[i]);
    }
  }
  ~LocaleVariables() {
    // A variable that was unset before the case is unset again, not left as an empty string.
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  // The third argument 1 makes setenv overwrite a value that is already there.
  static void Set(const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // These are optionals rather than strings so that "was unset" and "was set to empty" restore
  // differently.
  std::optional<std::string> saved_[3];
};

// The first case shows LC_ALL winning over the others. The second shows an empty LC_ALL being
// skipped in favour of LC_MESSAGES. The last falls back to 1033 when nothing usable is set.
TEST(SystemLangId, TakesTheFirstNonEmptyOfLcAllLcMessagesLang) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int langId;
  };
  const Case cases[] = {
      {"zh_TW.UTF-8", "de_DE", "fr_FR", 1028},
      {"", "de_DE.UTF-8", "fr_FR", 1031},
      {nullptr, nullptr, "zh_CN.UTF-8", 2052},
      {nullptr, "", "", 1033},
  };
  for (const Case& c : cases) {
    // A null variable is shown as "-" in the trace, so unset and empty cases read differently.
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + "/" + (c.lcMessages ? c.lcMessages : "-"));
    // The guard lives for one loop pass, so its destructor puts the environment back before the
    // next case starts.
    const LocaleVariables locale(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(SystemLangId(), c.langId);
  }
}

}  // namespace
}  // namespace kestrel

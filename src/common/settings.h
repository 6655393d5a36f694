// Settings read from the environment once at start. Each has a documented
// default (README), so the program behaves the same where none is set.
#pragma once

#include <string>

namespace kestrel {

struct Settings {
  // Typed into the row-count box as its first keys, reveals the professional panel.
  std::string accessCode = "kestrel";
  // Key of the scrambled character-set file.
  std::string charsetKey = "Kstrl";
  // The import tool's connect string offered in the professional panel.
  std::string impConnect = "iukp/elig@ynki";
  // ODBC driver for the connection dialog's "host:port:SID" servers.
  std::string odbcDriver = "Oracle";

  // KESTREL_ACCESS_CODE, KESTREL_CHARSET_KEY, KESTREL_IMP_CONNECT,
  // KESTREL_ODBC_DRIVER; an unset or empty variable keeps the default.
  static Settings FromEnvironment();
};

}  // namespace kestrel

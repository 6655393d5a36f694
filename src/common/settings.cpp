// Settings from the environment, each over its documented default.
#include "common/settings.h"

#include <cstdlib>

namespace kestrel {
namespace {

void Override(std::string& value, const char* name) {
  if (const char* text = std::getenv(name); text && *text) value = text;
}

}  // namespace

Settings Settings::FromEnvironment() {
  Settings settings;
  Override(settings.accessCode, "KESTREL_ACCESS_CODE");
  Override(settings.charsetKey, "KESTREL_CHARSET_KEY");
  Override(settings.impConnect, "KESTREL_IMP_CONNECT");
  Override(settings.odbcDriver, "KESTREL_ODBC_DRIVER");
  return settings;
}

}  // namespace kestrel

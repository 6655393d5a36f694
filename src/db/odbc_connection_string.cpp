// The ODBC connection string for the connection dialog's server text: an
// Oracle "host:port:SID" through the named driver, or "odbc:…" as it stands.
#include <string>

#include "db/odbc_session.h"

namespace kestrel {
namespace {

// An attribute value, in braces with '}' doubled when it holds ';', '{', '}'
// or blanks at either end, so that it cannot end early or add another
// attribute. Plain values stay bare: some drivers keep the braces of a UID.
std::string Braced(std::string_view value) {
  const bool plain = value.find_first_of(";{}") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

Result<std::string> OdbcConnectionString(std::string_view server, std::string_view oracleDriver,
                                         std::string_view user, std::string_view password) {
  std::string result;
  if (server.starts_with(kOdbcServerPrefix)) {
    result = std::string(server.substr(kOdbcServerPrefix.size()));
  } else {
    // host:port:SID, split at the last two colons.
    const std::size_t sidColon = server.rfind(':');
    const std::size_t portColon =
        sidColon == std::string_view::npos || sidColon == 0 ? std::string_view::npos
                                                            : server.rfind(':', sidColon - 1);
    if (portColon == std::string_view::npos || portColon == 0 ||
        !IsDigits(server.substr(portColon + 1, sidColon - portColon - 1)) ||
        sidColon + 1 == server.size()) {
      return Status(StatusCode::kInvalidArgument,
                    "server '" + std::string(server) +
                        "' is neither host:port:SID, odbc:CONNECTION-STRING nor sqlite:PATH");
    }
    result = "DRIVER={" + std::string(oracleDriver) + "};DBQ=//" +
             std::string(server.substr(0, portColon)) + ":" +
             std::string(server.substr(portColon + 1, sidColon - portColon - 1)) + "/" +
             std::string(server.substr(sidColon + 1));
  }
  if (result.empty()) {
    return Status(StatusCode::kInvalidArgument, "server 'odbc:' has no connection string");
  }
  if (!user.empty() || !password.empty()) {
    if (result.back() != ';') result += ';';
    if (!user.empty()) result += "UID=" + Braced(user) + ";";
    if (!password.empty()) result += "PWD=" + Braced(password) + ";";
  }
  return result;
}

}  // namespace kestrel

// The ODBC connection string for the connection dialog's server text (an
// Oracle "host:port:SID" through the named driver, or "odbc:…" as it stands),
// and the server text as messages may show it.
#include <algorithm>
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

bool IsPasswordKey(std::string_view key) {
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  std::string upper;
  for (char c : key) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper == "PWD" || upper == "PASSWORD";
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
    const std::string_view host = server.substr(0, portColon);
    const std::string_view port = server.substr(portColon + 1, sidColon - portColon - 1);
    const std::string_view sid = server.substr(sidColon + 1);
    // Host and SID go into the descriptor as they stand: characters that
    // would close or add a part of it (or of the connection string) are refused.
    constexpr std::string_view kDescriptorSyntax = "()=;{} \t";
    if (host.find_first_of(kDescriptorSyntax) != std::string_view::npos ||
        sid.find_first_of(kDescriptorSyntax) != std::string_view::npos) {
      return Status(StatusCode::kInvalidArgument,
                    "server '" + std::string(server) +
                        "': host and SID cannot hold blanks or any of ( ) = ; { }");
    }
    // A connect descriptor naming the SID (an Easy Connect "//host:port/name"
    // would take it for a service name, which need not be the same).
    result = "DRIVER={" + std::string(oracleDriver) +
             "};DBQ=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=" + std::string(host) +
             ")(PORT=" + std::string(port) + "))(CONNECT_DATA=(SID=" + std::string(sid) + ")))";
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

std::string ServerTextForMessages(std::string_view server, std::vector<std::string>* secrets) {
  if (!server.starts_with(kOdbcServerPrefix)) return std::string(server);
  std::string out;
  std::size_t i = 0;
  while (i < server.size()) {
    const std::size_t equals = server.find('=', i);
    if (equals == std::string_view::npos) {
      out.append(server.substr(i));
      break;
    }
    std::size_t end = equals + 1;
    if (end < server.size() && server[end] == '{') {
      // A braced value ends at a '}' that is not doubled.
      for (++end; end < server.size(); ++end) {
        if (server[end] == '}') {
          if (end + 1 < server.size() && server[end + 1] == '}') {
            ++end;
          } else {
            ++end;
            break;
          }
        }
      }
    }
    end = std::min(server.find(';', end), server.size());
    out.append(server.substr(i, equals + 1 - i));
    if (IsPasswordKey(server.substr(i, equals - i))) {
      if (secrets != nullptr) secrets->emplace_back(server.substr(equals + 1, end - equals - 1));
      out += "***";
    } else {
      out.append(server.substr(equals + 1, end - equals - 1));
    }
    if (end < server.size()) out += ';';
    i = end + 1;
  }
  return out;
}

}  // namespace kestrel

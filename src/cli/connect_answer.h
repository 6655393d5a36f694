// The connection's answers of load and load-all: the server, the user and
// the password, which never comes from the command line itself.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_args.h"

namespace kestrel::cli {

// What the connection dialog is filled with. The password never comes from
// the command line itself, where every local user could read it.
struct ConnectAnswer {
  std::string server;
  std::string user;
  std::string password;
};

// --db SERVER, --db-user U (empty when not given: the server's or data
// source's own default) and the password: the first line of --password-file,
// else $KESTREL_DB_PASSWORD, else empty. nullopt (why set) when the password
// file cannot be read.
std::optional<ConnectAnswer> ConnectAnswerFromArgs(const Args& args, std::string& why);

// The first line of a file, without its line end; nullopt when it cannot be read.
std::optional<std::string> FirstLineOf(const std::string& path);

}  // namespace kestrel::cli

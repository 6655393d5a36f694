// The connection's answers from --db, --db-user and the password file.
#include "cli/connect_answer.h"

#include <cstdlib>
#include <fstream>

namespace kestrel::cli {

std::optional<std::string> FirstLineOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line;
  // An empty file gives an empty line: getline fails but eof is set, so only a failure before the
  // end gives nullopt.
  if (!std::getline(file, line) && !file.eof()) return std::nullopt;
  // Drops the CR left over from a CR LF line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<ConnectAnswer> ConnectAnswerFromArgs(const Args& args, std::string& why) {
  ConnectAnswer answer;
  answer.server = args.value("--db").value_or("");
  answer.user = args.value("--db-user").value_or("");
  if (auto file = args.value("--password-file")) {
    auto password = FirstLineOf(*file);
    if (!password) {
      why = "cannot read the password file " + *file;
      return std::nullopt;
    }
    answer.password = *password;
  } else if (const char* password = std::getenv("KESTREL_DB_PASSWORD")) {
    answer.password = password;
  }
  return answer;
}

}  // namespace kestrel::cli

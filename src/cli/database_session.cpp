/*
 * Turns parsed options into what every database command shares: the option syntax, the --jobs
 * thread count, the OpenRequest handed to the engine, the check that datafiles are named, and the
 * "kestrel-cli:" error line on stderr.
 */
#include "cli/database_session.h"

#include <cstdio>

#include "cli/terminal_text.h"
#include "engine/table_rows.h"

namespace kestrel::cli {

ArgSyntax DatabaseArgSyntax() {
  return {{"--system", "--user", "--file-assm"},
          {"--full-scan", "--skip-free-blocks", "--salvage", "--whole-rows-only", "--no-system"}};
}

std::optional<int> JobsFromArgs(const Args& args) {
  const auto text = args.value("--jobs");
  if (!text) return DefaultJobs();
  const auto number = ParseDecimal<long long>(*text);
  // The number is range-checked as a long long before narrowing, so "--jobs 0", "--jobs 300" or a
  // huge value all give nullopt rather than wrapping into range.
  if (!number || *number < 1 || *number > 256) return std::nullopt;
  return static_cast<int>(*number);
}

void PrintError(const std::string& text) {
  std::fprintf(stderr, "kestrel-cli: %s\n", TerminalText(text, true).c_str());
}

OpenRequest OpenRequestFromArgs(const Args& args) {
  OpenRequest request;
  request.systemPath = args.value("--system").value_or("");
  request.userPaths = args.values("--user");
  // Reading from segment headers is the default; --full-scan turns it off.
  request.fromSegmentHeaders = !args.flag("--full-scan");
  request.skipFreeBlocks = args.flag("--skip-free-blocks");
  request.withoutSystemFile = args.flag("--no-system");
  return request;
}

bool NamesDatafiles(const Args& args) {
  // With --no-system a --system option contradicts it and fails, and a --user file is required;
  // without it only --system is required.
  if (args.flag("--no-system")) return !args.value("--system") && !args.values("--user").empty();
  return args.value("--system").has_value();
}

}  // namespace kestrel::cli

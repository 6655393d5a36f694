// Runs a command line as a user would (through the shell) and keeps its exit
// status, standard output and standard error, for the CLI tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrel::cli_test {

struct CommandRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file's bytes as text ("" when it cannot be read).
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A path or argument in single quotes for the shell.
inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs command with its standard error sent to errFile, then read back.
inline CommandRun RunCommand(const std::string& command, const std::filesystem::path& errFile) {
  CommandRun run;
  FILE* pipe = ::popen((command + " 2>" + Quote(errFile.string())).c_str(), "r");
  if (!pipe) return run;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadText(errFile);
  return run;
}

// Empties (or makes) dir and writes the sample database into it with the
// builder at oragenPath; the builder's run, for its exit status and errors.
inline CommandRun WriteSampleInto(const std::filesystem::path& dir, const std::string& oragenPath) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return RunCommand(oragenPath + " sample " + Quote(dir.string()), dir / "oragen.txt");
}

}  // namespace kestrel::cli_test

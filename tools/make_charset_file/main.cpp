// make_charset_file: scrambles each "id|name|..." line of the plain character-set
// list into the `cha` file the program loads at start. Same input, same output.
//
// usage: make_charset_file INPUT OUTPUT [--key KEY] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "export/scramble.h"
#include "common/settings.h"

namespace {

constexpr std::uint32_t kDefaultSeed = 20141028;

int Usage() {
  std::fputs("usage: make_charset_file INPUT OUTPUT [--key KEY] [--seed N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string key = kestrel::Settings{}.charsetKey;
  std::uint32_t seed = kDefaultSeed;
  std::string paths[2];
  int pathCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
      key = argv[++i];
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (pathCount < 2 && argv[i][0] != '-') {
      paths[pathCount++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (pathCount != 2 || key.empty()) return Usage();

  std::ifstream in(paths[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_charset_file: cannot read %s\n", paths[0].c_str());
    return 1;
  }
  std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
  // mt19937 is fully specified, so the seeds (and the file) match everywhere.
  std::mt19937 generator(seed);
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const auto lineSeed = static_cast<std::uint8_t>(generator() & 0xFF);
    out << kestrel::ScrambleLine(line, key, lineSeed) << "\r\n";
    ++lines;
  }
  out.close();
  if (!out || in.bad()) {
    std::fprintf(stderr, "make_charset_file: cannot write %s\n", paths[1].c_str());
    return 1;
  }
  std::printf("make_charset_file: %d lines into %s\n", lines, paths[1].c_str());
  return 0;
}

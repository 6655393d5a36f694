// oragen: writes synthetic Oracle datafiles for tests, benchmarks and the demo.
#include <iostream>
#include <string>
#include <vector>

#include "oragen/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return oragen::RunCli(args, std::cout, std::cerr);
}

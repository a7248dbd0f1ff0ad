// drelmftp-cli: the engine and the transfer queue without a window, for
// scripts, servers without a display, and benchmarks.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return drelm::cli::RunCommandLine(arguments, stdout, stderr);
}

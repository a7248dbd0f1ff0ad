#pragma once
// drelmftp-cli as a function: the command line in, the exit status out.
// Listings go to `out`, everything else to `err`. Main thread.
#include <cstdio>
#include <string>
#include <vector>

namespace drelm::cli {

// `arguments` without the program name.
int RunCommandLine(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace drelm::cli

#pragma once
// The uninstaller's command line: "KILL" and the uninstall file, as the
// registration writes it, plus our own "--yes" for scripted use (answers the
// confirmation with Yes and reports on the terminal).
#include <string>
#include <vector>

namespace drelm::eraser {

struct TEraserCommandLine {
  std::vector<std::string> Arguments;  // without the program name and "--yes"
  bool AssumeYes = false;
};

TEraserCommandLine ParseEraserCommandLine(int argc, const char* const* argv);

}  // namespace drelm::eraser

/*
 * Splits the uninstaller's arguments into the "--yes" switch and everything else, kept in their
 * given order.
 */
#include "eraser/command_line.h"

#include <string_view>

namespace drelm::eraser {

TEraserCommandLine ParseEraserCommandLine(int argc, const char* const* argv) {
  TEraserCommandLine command_line;
  // Index 0 is the program name.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--yes") {
      command_line.AssumeYes = true;
    } else {
      command_line.Arguments.emplace_back(argv[i]);
    }
  }
  return command_line;
}

}  // namespace drelm::eraser

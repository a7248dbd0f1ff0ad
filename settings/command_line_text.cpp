/*
 * Searches for CR, LF or NUL; the length 3 keeps the NUL in the set.
 */
#include "settings/command_line_text.h"

namespace drelm::settings {

bool BreaksCommandLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace drelm::settings

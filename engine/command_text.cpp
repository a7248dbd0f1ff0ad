/*
 * Spots CR, LF or NUL in command text and words the refusal.
 */
#include "engine/command_text.h"

namespace drelm::engine {

bool HoldsCommandBreak(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set, where a plain literal would stop before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string CommandBreakText(std::string_view what) {
  return std::string(what) + " holds a line break or a zero byte";
}

}  // namespace drelm::engine

/*
 * Checks command-line texts for CR, LF and NUL and writes control bytes in a form a terminal shows
 * as plain text. URLHoldsCommandBreak tests the raw URL first, then its percent-decoded copy.
 */
#include "cli/command_breaks.h"

#include <cstdio>

#include "engine/command_text.h"
#include "engine/text_tools.h"
#include "engine/url_data.h"

namespace drelm::cli {

bool URLHoldsCommandBreak(const std::string& url) {
  if (engine::HoldsCommandBreak(url)) return true;
  if (!engine::StartsWithUpper(url, "FTP://")) return false;
  std::string decoded = url;
  // A URL with a bad escape is no URL at all; the parser says so.
  return engine::DecodeURL(decoded) && engine::HoldsCommandBreak(decoded);
}

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace drelm::cli

/*
 * Converts ASCII-mode line ends block by block, each converter keeping one flag between calls so
 * that a CR LF split across two blocks is still recognised.
 */
#include "engine/ascii_line_ends.h"

namespace drelm::engine {

void TAsciiDownloadLineEnds::Convert(const char* in, std::size_t count, std::string& out) {
  out.clear();
  out.reserve(count + 1);
  std::size_t i = 0;
  // Example: "a\r" then "\nb" gives "a" then "\nb"; a held CR followed by anything else is written
  // out first.
  if (heldCR_ && count > 0) {
    heldCR_ = false;
    if (in[0] != '\n') out.push_back('\r');
  }
  for (; i < count; ++i) {
    const char c = in[i];
    if (c != '\r') {
      out.push_back(c);
      continue;
    }
    if (i + 1 == count) {
      heldCR_ = true;  // the next block decides
    } else if (in[i + 1] != '\n') {
      out.push_back('\r');
    }
  }
}

std::string TAsciiDownloadLineEnds::Finish() {
  const bool held = heldCR_;
  heldCR_ = false;
  return held ? std::string("\r") : std::string();
}

void TAsciiUploadLineEnds::Convert(const char* in, std::size_t count, std::string& out) {
  out.clear();
  out.reserve(count + count / 16 + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const char c = in[i];
    // lastWasCR_ carries across blocks, so a CR ending one block and an LF starting the next get
    // no second CR.
    if (c == '\n' && !lastWasCR_) out.push_back('\r');
    out.push_back(c);
    lastWasCR_ = c == '\r';
  }
}

}  // namespace drelm::engine

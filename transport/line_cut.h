#pragma once
// Cutting a line off received text as the line readers do: up to a line
// feed, without it and without one carriage return before it. Pure, any thread.
#include <string_view>

namespace drelm::transport {

struct TCutLine {
  std::string_view Line;
  std::string_view Rest;  // what follows the line feed
  bool Complete = false;  // a line feed ended the line
};

// Without a line feed the whole text is the (incomplete) line, as it stands.
inline TCutLine CutLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return {text, {}, false};
  std::string_view line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return {line, text.substr(end + 1), true};
}

}  // namespace drelm::transport

/*
 * Splits 8-bit language text into lines and finds a named section's lines, a key's value in them,
 * or one field of a value. NextLine consumes the content view as it goes, so ReadLanguageSection
 * hands later lines to the section loop once the start-tag loop breaks.
 */
#include "language/language_file.h"

#include <algorithm>

namespace drelm::language {

namespace {

// Only A to Z change; bytes above 127 stay as they are, so accented letters must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Takes the next line off `content`; false at the end.
bool NextLine(std::string_view& content, std::string_view& line) {
  if (content.empty()) return false;
  const std::size_t end = content.find('\n');
  line = content.substr(0, end);
  // With no line feed left, the rest is the last line and the content becomes empty. A final "\n"
  // also empties it, so no extra empty line follows.
  content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
  // Only one carriage return is dropped, so "x\r\r\n" gives "x\r".
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> ReadLanguageSection(std::string_view content, std::string_view name) {
  // Built by appending: a literal plus a temporary string makes g++ 12 report
  // a false overlap (-Wrestrict) in optimised builds.
  const std::string startTag = std::string("<").append(name).append(">");
  const std::string endTag = "</" + std::string(name) + ">";
  std::string_view line;
  bool found = false;
  while (NextLine(content, line)) {
    if (EqualsIgnoringCase(line, startTag)) {
      found = true;
      break;
    }
  }
  // The start tag as last line, or "<A>\n" ending the text, leaves content empty and yields
  // nothing rather than an empty section.
  if (!found || content.empty()) return std::nullopt;

  std::vector<std::string> lines;
  while (NextLine(content, line)) {
    if (EqualsIgnoringCase(line, endTag)) break;
    // Comment and empty lines are skipped even where a keyed section expects values.
    if (line.empty() || line.front() == ';') continue;
    std::string text(line);
    // Only the first marker is replaced: "a#13#10b#13#10" becomes "a\r\nb#13#10".
    if (const std::size_t at = text.find("#13#10"); at != std::string::npos) text.replace(at, 6, "\r\n");
    lines.push_back(std::move(text));
  }
  return lines;
}

// The key is the exact text before the first "="; "Key =x" does not match "Key", and the value
// keeps everything after that "=", further "=" included.
std::string SectionValue(const std::vector<std::string>& lines, std::string_view key) {
  for (const std::string& line : lines) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && EqualsIgnoringCase(std::string_view(line).substr(0, equals), key))
      return line.substr(equals + 1);
  }
  return {};
}

// Example: value "a@b", separator '@', n 2: text "@a@b@", the loop passes separators at 0 and 2,
// start is 3, the next is at 4, giving "b". For n 3 no separator follows position 5, so the result
// is empty.
std::string ValueField(std::string_view value, char separator, int n) {
  if (value.empty() || n < 1) return {};
  std::string text;
  text.reserve(value.size() + 2);
  if (value.front() != separator) text += separator;
  text += value;
  if (value.back() != separator) text += separator;
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) return {};
    start = at + 1;
  }
  const std::size_t end = text.find(separator, start);
  if (end == std::string::npos) return {};
  return text.substr(start, end - start);
}

}  // namespace drelm::language

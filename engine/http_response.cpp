/*
 * Reads the status code and the three header kinds the retrieval acts on, from lines the head
 * reader has already split. Names are matched by lowering the line's own letters. Values are
 * trimmed of blanks and tabs. Both number readers throw EConvertError carrying the offending text.
 */
#include "engine/http_response.h"

#include <array>
#include <string>

#include "engine/ftp_strings.h"
#include "engine/listing_text.h"

namespace drelm::engine {

namespace {

using listing_text::IsDigit;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Whether the line starts with `name` (lower case) followed by a colon.
bool HasName(std::string_view line, std::string_view name) {
  // The size test needs at least one character past the name, so a bare "location" with no colon
  // is rejected. Only the line is lowered, so the names passed in must already be lower case.
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(line[i]) != name[i]) return false;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

[[noreturn]] void NotANumber(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

int HttpStatusCode(std::string_view statusLine) {
  // Positions 9-11 follow "HTTP/1.x ". A line shorter than 12 characters gives an empty code,
  // which is reported as such in the error.
  const std::string_view code = statusLine.size() >= 12 ? statusLine.substr(9, 3) : std::string_view();
  if (code.size() != 3 || !IsDigit(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2])) NotANumber(code);
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

THttpHeaderLine ClassifyHttpHeader(std::string_view line) {
  struct TName {
    std::string_view Name;
    THttpHeader Kind;
  };
  static constexpr std::array<TName, 3> kNames{{
      {"content-length", THttpHeader::ContentLength},
      {"last-modified", THttpHeader::LastModified},
      {"location", THttpHeader::Location},
  }};
  for (const TName& name : kNames)
    if (HasName(line, name.Name)) return {name.Kind, Trimmed(line.substr(name.Name.size() + 1))};
  return {};
}

std::int64_t HttpContentLength(std::string_view value) {
  // The test divides before it multiplies, so length never passes 10^18 and int64 cannot overflow.
  // Example: at 10^17 a digit 0 passes, since 10^17 is not above 10^17, and gives 10^18. Any
  // further digit fails.
  constexpr std::int64_t kMax = 1000000000000000000;
  // An empty value is refused rather than read as zero.
  if (value.empty()) NotANumber(value);
  std::int64_t length = 0;
  for (char c : value) {
    if (!IsDigit(c) || length > (kMax - (c - '0')) / 10) NotANumber(value);
    length = length * 10 + (c - '0');
  }
  return length;
}

}  // namespace drelm::engine

/*
 * Converts decimal text to integers, with or without an exception, and picks one field out of
 * separated text. Both converters share one parser that reports failure instead of throwing.
 */
#include "engine/text_tools.h"

#include "engine/ftp_strings.h"

namespace drelm::engine {

namespace {

bool TryStrToInt(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Empty text, blanks alone or a lone sign are not numbers; trailing blanks fail later, in the
  // loop.
  if (i == text.size()) return false;
  std::int64_t result = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    // The check runs before multiplying, so a value above INT64_MAX is refused rather than
    // wrapped.
    if (result > (INT64_MAX - (c - '0')) / 10) return false;
    result = result * 10 + (c - '0');
  }
  value = negative ? -result : result;
  return true;
}

}  // namespace

std::int64_t StrToInt(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback) {
  std::int64_t value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

std::string SeparatedField(std::string_view text, int n, char separator) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int field = 1; field < n; ++field) {
    std::size_t next = text.find(separator, start);
    // For "a,b,c", field 2 is "b", and field 4 is empty because the separators run out.
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  std::size_t end = text.find(separator, start);
  return std::string(
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace drelm::engine

#pragma once
// Small character and number readers shared by the listing readers. Every
// reader checks its bounds: text that is too short or not a number is a
// failure, never a read outside the text. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/text_tools.h"

namespace drelm::engine::listing_text {

inline bool IsBlank(char c) { return c == ' '; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first non-blank character at or after `from` (or text.size()).
inline std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && IsBlank(text[from])) ++from;
  return from;
}

// Index just past the token (run of non-blank characters) starting at `from`.
inline std::size_t SkipToken(std::string_view text, std::size_t from) {
  while (from < text.size() && !IsBlank(text[from])) ++from;
  return from;
}

// A byte count in decimal: one or more digits and nothing else. Files of
// many gigabytes are common, so sizes are 64-bit; an absurd count beyond
// 10^18 is clamped there rather than overflowing.
inline bool ReadSize(std::string_view text, std::int64_t& size) {
  if (text.empty()) return false;
  constexpr std::int64_t kMax = 1000000000000000000;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    // Saturates at kMax + 1 before the multiplication could overflow.
    value = value > kMax / 10 ? kMax + 1 : value * 10 + (c - '0');
  }
  size = value > kMax ? kMax : value;
  return true;
}

// 1 to 12 for a three-letter English month name in any case at the start
// of `text`, 0 otherwise.
inline int MonthFromName(std::string_view text) {
  static constexpr std::string_view kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
  if (text.size() < 3) return 0;
  const char a = AsciiLower(text[0]), b = AsciiLower(text[1]), c = AsciiLower(text[2]);
  for (int m = 0; m < 12; ++m) {
    const std::size_t at = static_cast<std::size_t>(m) * 3;
    if (kMonths[at] == a && kMonths[at + 1] == b && kMonths[at + 2] == c) return m + 1;
  }
  return 0;
}

// Two characters at `pos` holding a number of one or two digits, a single
// digit possibly preceded by a blank (" 5" or "05"); -1 when they do not.
inline int ReadTwoDigits(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size()) return -1;
  const char first = text[pos];
  const char second = text[pos + 1];
  if (!IsDigit(second)) return -1;
  if (IsBlank(first)) return second - '0';
  if (!IsDigit(first)) return -1;
  return (first - '0') * 10 + (second - '0');
}

}  // namespace drelm::engine::listing_text

/*
 * Parses setup description text into an ordered list of section, key and value entries and answers
 * lookups on it. Parse walks the text line by line and carries the current section name from each
 * bracketed header to the entries below it. Find scans the list from the front with a
 * letter-case-blind match, so the earlier of two equal keys is the one returned. ReadString and
 * ReadInteger both go through Find and turn a missing key into an empty text or the clamped
 * fallback.
 */
#include "setup/setup_ini.h"

#include <algorithm>

namespace drelm::setup {

namespace {

std::string_view Trim(std::string_view text) {
  // Only space, tab, CR and LF count as blanks; other control bytes stay part of the text.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Compares byte by byte after folding only A to Z; every other byte, non-ASCII ones included, must
// match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

TIniFile TIniFile::Parse(std::string_view text) {
  TIniFile ini;
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // Drops the line and its LF; a last line without LF takes the rest, which ends the loop. Trim
    // has already removed any CR before the LF.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header with no closing bracket is ignored and the previous section stays in force. "[
      // Main ]" gives close 7 and the six inner characters, trimmed to "Main". Keys before any
      // header get the empty section.
      if (close != std::string_view::npos) section = std::string(Trim(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    // Lines with neither a header nor an equals sign are skipped silently.
    if (equals == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // Only a pair of quotes at both ends is removed, and only after trimming. A lone quote
    // character stays as it is, and blanks inside the quotes are kept.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // Duplicate keys are all stored; Find's front-to-back search is what makes the first one win.
    ini.entries_.push_back({section, std::string(Trim(line.substr(0, equals))), std::string(value)});
  }
  return ini;
}

const TIniFile::TEntry* TIniFile::Find(std::string_view section, std::string_view key) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& entry) {
    return SameIgnoringCase(entry.Section, section) && SameIgnoringCase(entry.Key, key);
  });
  return found == entries_.end() ? nullptr : &*found;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key) const {
  const TEntry* entry = Find(section, key);
  return entry ? entry->Value : std::string();
}

std::int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int64_t fallback,
                                   std::int64_t low, std::int64_t high) const {
  const TEntry* entry = Find(section, key);
  // The fallback is clamped too, so the result always lies in [low, high].
  if (!entry) return std::clamp(fallback, low, high);
  std::string_view text = entry->Value;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // "abc" or a lone "-" reads as the fallback; for "12px" the loop below stops at the first
  // non-digit and the result is 12.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::clamp(fallback, low, high);
  // Saturates at the bounds instead of overflowing.
  std::int64_t magnitude = 0;
  // The largest magnitude either bound can need. With the bounds within ±2^62, the negation and
  // the sums below stay inside int64.
  const std::int64_t ceiling = std::max(high, -low);
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    const std::int64_t digit = text.front() - '0';
    // Stops growing once another digit would pass the ceiling. With ceiling 100, magnitude 12 and
    // digit 5, (100 - 5) / 10 is 9, so the magnitude becomes 100 and stays there for any further
    // digits.
    magnitude = magnitude > (ceiling - digit) / 10 ? ceiling : magnitude * 10 + digit;
    text.remove_prefix(1);
  }
  // "-999" with bounds [0, 100] saturates to 100, is negated to -100, then clamped to 0.
  return std::clamp(negative ? -magnitude : magnitude, low, high);
}

}  // namespace drelm::setup

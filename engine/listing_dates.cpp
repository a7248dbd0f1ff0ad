#include "engine/listing_dates.h"

#include "engine/listing_text.h"

namespace drelm::engine {

namespace {

using listing_text::IsBlank;
using listing_text::IsDigit;
using listing_text::MonthFromName;
using listing_text::ReadTwoDigits;

bool IsSeparator(char c) { return !IsDigit(c) && !IsBlank(c); }

std::optional<TDateTime> Encode(int year, int month, int day, int hour, int minute) {
  if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute)) return std::nullopt;
  return EncodeDate(year, month, day) + EncodeTime(hour, minute);
}

}  // namespace

std::optional<TDateTime> ReadDosDate(std::string_view text) {
  const int month = ReadTwoDigits(text, 0);
  const int day = ReadTwoDigits(text, 3);
  const int shortYear = ReadTwoDigits(text, 6);
  int hour = ReadTwoDigits(text, 10);
  const int minute = ReadTwoDigits(text, 13);
  if (month < 0 || day < 0 || shortYear < 0 || hour < 0 || minute < 0) return std::nullopt;
  // The fields must stand where the layout puts them: separators between
  // month, day and year, a colon before the minute, written with two digits.
  if (!IsSeparator(text[2]) || !IsSeparator(text[5]) || text[12] != ':' || !IsDigit(text[13]))
    return std::nullopt;
  const int year = shortYear >= 50 ? 1900 + shortYear : 2000 + shortYear;
  const char marker = text.size() > 15 ? AsciiLower(text[15]) : ' ';
  if (marker == 'a' || marker == 'p') {
    if (hour < 1 || hour > 12) return std::nullopt;
    if (marker == 'a' && hour == 12) hour = 0;
    if (marker == 'p' && hour != 12) hour += 12;
  }
  return Encode(year, month, day, hour, minute);
}

std::optional<TDateTime> ReadUnixDate(std::string_view text, const TCivilDate& today) {
  const int month = MonthFromName(text);
  const int day = ReadTwoDigits(text, 4);
  // "Mmm DD rest": a blank after the month name and after the day, or the
  // fields would be read from the middle of other words.
  if (month == 0 || day < 0 || text.size() < 8 || !IsBlank(text[3]) || !IsBlank(text[6])) return std::nullopt;
  std::string_view rest = text.substr(7);
  if (rest.size() >= 3 && rest[2] == ':') {
    const int hour = ReadTwoDigits(rest, 0);
    const int minute = ReadTwoDigits(rest, 3);
    if (rest.size() != 5 || hour < 0 || minute < 0 || !IsDigit(rest[3])) return std::nullopt;
    int year = today.Year;
    if (month > today.Month || (month == today.Month && day > today.Day)) --year;
    return Encode(year, month, day, hour, minute);
  }
  std::size_t at = 0;
  while (at < rest.size() && IsBlank(rest[at])) ++at;
  rest.remove_prefix(at);
  if (rest.size() != 4) return std::nullopt;
  int year = 0;
  for (char c : rest) {
    if (!IsDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return Encode(year, month, day, 12, 0);
}

}  // namespace drelm::engine

/*
 * Parses HTTP dates by fixed character positions, not by tokens. ReadHttpDate drops the weekday
 * and picks the layout by whether the text ends in GMT. It reads the digits and month names with
 * the small helpers here and in listing_text. Every field then goes through Encode, which turns an
 * unreadable part or an impossible date into one EConvertError.
 */
#include "engine/http_date.h"

#include <string>

#include "engine/ftp_strings.h"
#include "engine/listing_text.h"

namespace drelm::engine {

namespace {

using listing_text::IsDigit;
using listing_text::MonthFromName;
using listing_text::ReadTwoDigits;

// Exactly four digits at `pos`; -1 otherwise.
int ReadFourDigits(std::string_view text, std::size_t pos) {
  // With fewer than four characters left there is no year, and the length test keeps the loop
  // inside the text.
  if (pos + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

[[noreturn]] void Fail(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid date");
}

TDateTime Encode(std::string_view text, int year, int month, int day, int hour, int minute, int second) {
  // The readers return -1 for a field they cannot read, so a negative value here means the text
  // had no number at that place.
  if (year < 0 || month < 1 || day < 0 || hour < 0 || minute < 0 || second < 0) Fail(text);
  if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second)) Fail(text);
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

TDateTime ReadHttpDate(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) Fail(text);
  std::string_view rest = text.substr(blank + 1);  // without the weekday

  if (EndsWith(text, "GMT")) {
    // This drops "GMT" and the character before it. The size test keeps remove_suffix from running
    // past the start.
    if (rest.size() < 4) Fail(text);
    rest.remove_suffix(4);
    // Nine characters is the least the reads below need: the day at 0-1, the month from 3, a
    // two-digit year at 7-8, and eight characters of time at the end.
    if (rest.size() < 9) Fail(text);
    const int day = ReadTwoDigits(rest, 0);
    const int month = MonthFromName(rest.substr(3));
    int year = -1;
    if (rest[2] == '-') {
      // Example: "06-Nov-94 08:49:37" has '-' at 2 and "94" at 7. That is above 50, so the year is
      // 1994. A blank at 7 leaves the year at -1, and Encode fails.
      const int shortYear = rest[7] == ' ' ? -1 : ReadTwoDigits(rest, 7);
      if (shortYear >= 0) year = shortYear <= 50 ? 2000 + shortYear : 1900 + shortYear;
    } else {
      year = ReadFourDigits(rest, 7);
    }
    // The time is taken from the end, not from a fixed start, so both year widths find it. The
    // seconds at 6-7 of this slice are never read.
    const std::string_view time = rest.substr(rest.size() - 8);
    const int hour = ReadTwoDigits(time, 0);
    const int minute = ReadTwoDigits(time, 3);
    return Encode(text, year, month, day, hour, minute, 0);
  }

  // Fixed positions: month at 0, day at 4, hours at 7, minutes at 10, seconds at 13 and year at
  // 16, as in "Nov 06 08:49:37 1994".
  const int month = MonthFromName(rest);
  const int day = ReadTwoDigits(rest, 4);
  const int hour = ReadTwoDigits(rest, 7);
  const int minute = ReadTwoDigits(rest, 10);
  const int second = ReadTwoDigits(rest, 13);
  const int year = ReadFourDigits(rest, 16);
  return Encode(text, year, month, day, hour, minute, second);
}

}  // namespace drelm::engine

#pragma once
// The two date notations of remote directory listings. Pure functions, any
// thread. A text that is not a real calendar date and time of day (month 13,
// 30 February, hour 25, minute 60) is refused, never turned into a date.
#include <optional>
#include <string_view>

#include "engine/date_time.h"

namespace drelm::engine {

// DOS notation "MM-DD-YY  HH:MM" (character positions from 1: month 1-2, day
// 4-5, year 7-8, hour 11-12, minute 14-15; a separator other than a digit or
// blank at 3 and 6, ":" at 13) with an optional "AM"/"PM" from position 16.
// Years 50-99 are 19xx, 00-49 are 20xx. With AM or PM the hour is on the
// 12-hour clock (12AM is 0, 12PM is 12) and must be 1 to 12; without, it is
// used as is. Seconds are 0.
std::optional<TDateTime> ReadDosDate(std::string_view text);

// Unix notation: three-letter month name (any case), a blank, the day at
// positions 5-6 (" 5" or "05"), a blank, then from position 8 either "HH:MM"
// or a four-digit year (blanks allowed before it). A time of day means the
// most recent such date not after `today`: the current year, or the year
// before when month and day lie after today. A year means 12:00 on that day.
std::optional<TDateTime> ReadUnixDate(std::string_view text, const TCivilDate& today);

}  // namespace drelm::engine

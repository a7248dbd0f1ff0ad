#pragma once
// The two forms of an HTTP Last-Modified value. Pure functions, any thread.
#include <string_view>

#include "engine/date_time.h"

namespace drelm::engine {

// Reads a Last-Modified value. Character positions count from 1 after the
// first word (the weekday) and its blank are dropped:
// - a value ending in "GMT" also loses its last four characters; the day is
//   at 1-2, the month name at 4-6; with a "-" at 3 the year is the two digits
//   at 8-9 (50 or less: 20xx, above: 19xx), else the four digits at 8-11; the
//   hours and minutes are the first and second pair of the last eight
//   characters ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT");
// - any other value is "Mon DD HH:MM:SS YYYY" ("Sun Nov  6 08:49:37 1994").
// The month name is compared without regard to case. Seconds are kept only
// in the second form. Date and time are taken as written (no conversion
// from Greenwich time). Throws EConvertError "'<text>' is not a valid date"
// when the text does not hold a real date and time of day.
TDateTime ReadHttpDate(std::string_view text);

}  // namespace drelm::engine

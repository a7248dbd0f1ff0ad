#pragma once
// Dates as the engine stores them: days since 30 December 1899 as a double,
// the time of day as the fraction (local time). Pure functions, any thread.
#include <cstdint>
#include <ctime>
#include <functional>

namespace drelm::engine {

using TDateTime = double;

struct TCivilDate {
  int Year = 1899, Month = 12, Day = 30;
};
struct TTimeOfDay {
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Day count of a calendar date (proleptic Gregorian). No range check: callers
// validate with IsValidDate first where the input comes from outside.
TDateTime EncodeDate(int year, int month, int day);
// The fraction of a day for a time of day.
TDateTime EncodeTime(int hour, int minute, int second = 0, int millisecond = 0);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second = 0);

TCivilDate DecodeDate(TDateTime value);
TTimeOfDay DecodeTime(TDateTime value);

// Seconds since the Unix epoch <-> local date and time.
TDateTime UnixTimeToDateTime(std::time_t seconds);
std::time_t DateTimeToUnixTime(TDateTime value);

// The current local date and time.
TDateTime Now();

// A source of "now", injected where rules depend on the current date
// (year-less listing dates, for example).
using TClock = std::function<TDateTime()>;

}  // namespace drelm::engine

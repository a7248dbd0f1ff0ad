/*
 * Converts between the engine's day-count doubles and calendar dates, times and Unix seconds. A
 * date becomes a day count since 1970-01-01 through the days-from-civil and civil-from-days
 * formulas, which kUnixEpochOffset then shifts. The time of day is the fraction, worked in
 * milliseconds. The Unix conversions go through the platform's local-time calls, so their results
 * follow the local time zone.
 */
#include "engine/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/local_time.h"

namespace drelm::engine {

namespace {

// Days between 1970-01-01 and 1899-12-30.
constexpr std::int64_t kUnixEpochOffset = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years start in March so that the leap day ends the year. For 2000-03-01, y stays 2000, era is
  // 5, yoe and doy are 0, and the result is 5 * 146097 - 719468 = 11017.
  y -= m <= 2;
  // Subtracting 399 before dividing makes the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TCivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool IsValidDate(int year, int month, int day) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years run from 1 to 9999, and February gets a 29th day only in leap years.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

bool IsValidTime(int hour, int minute, int second) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

TDateTime EncodeDate(int year, int month, int day) {
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochOffset);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  // For example, 12:00:00 is 43200000 ms, and divided by 86400000 that gives 0.5.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

TCivilDate DecodeDate(TDateTime value) {
  // floor rather than truncation, so -0.25 decodes to day -1, which is 1899-12-29, not to
  // 1899-12-30.
  return CivilFromDays(static_cast<std::int64_t>(std::floor(value)) - kUnixEpochOffset);
}

TTimeOfDay DecodeTime(TDateTime value) {
  double fraction = value - std::floor(value);
  // Rounding a fraction just under 1 can reach a full day; that case is held at 23:59:59.999
  // instead of spilling into the next day.
  auto ms = static_cast<std::int64_t>(std::llround(fraction * 86400000.0));
  if (ms >= 86400000) ms = 86399999;
  TTimeOfDay t;
  t.Hour = static_cast<int>(ms / 3600000);
  t.Minute = static_cast<int>(ms / 60000 % 60);
  t.Second = static_cast<int>(ms / 1000 % 60);
  t.Millisecond = static_cast<int>(ms % 1000);
  return t;
}

TDateTime UnixTimeToDateTime(std::time_t seconds) {
  std::tm local{};
  platform::UnixTimeToLocal(seconds, local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

std::time_t DateTimeToUnixTime(TDateTime value) {
  TCivilDate d = DecodeDate(value);
  TTimeOfDay t = DecodeTime(value);
  std::tm local{};
  local.tm_year = d.Year - 1900;
  local.tm_mon = d.Month - 1;
  local.tm_mday = d.Day;
  local.tm_hour = t.Hour;
  local.tm_min = t.Minute;
  local.tm_sec = t.Second;
  // A negative tm_isdst marks daylight saving as unknown, so the local-time conversion works it
  // out.
  local.tm_isdst = -1;
  return platform::LocalToUnixTime(local);
}

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // to_time_t gives the whole seconds and the epoch count gives the milliseconds below them, which
  // are added as a fraction of 86400000.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return UnixTimeToDateTime(seconds) + static_cast<double>(ms) / 86400000.0;
}

}  // namespace drelm::engine

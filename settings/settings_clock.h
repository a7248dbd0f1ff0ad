#pragma once
// The clock the settings module reads: the tick count for the running time
// and the local date and time for the statistics and the weekly update
// check. Tests fix both.
#include <cstdint>
#include <functional>
#include <string>

namespace drelm::settings {

struct TLocalDateTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

TLocalDateTime LocalNow();
// "%.4d%.2d%.2d" of the date.
std::string EightDigitDate(const TLocalDateTime& date);
// Days since 1 January 1970 of a valid date; nothing for an invalid one.
bool DaysOfDate(int year, int month, int day, std::int64_t& days);

struct TSettingsClock {
  std::function<std::int64_t()> TickCount;
  std::function<TLocalDateTime()> Now;
  // The real tick count and local time.
  static TSettingsClock System();
};

}  // namespace drelm::settings

/*
 * Supplies the real clock behind TSettingsClock and two date helpers. One turns a local date into
 * eight zero-padded digits, and the other turns a calendar date into a day count since the epoch,
 * refusing invalid dates.
 */
#include "settings/settings_clock.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/text_format.h"

namespace drelm::settings {

TLocalDateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  platform::UnixTimeToLocal(now, local);
  // tm counts years from 1900 and months from 0, so both are shifted to the calendar numbering
  // that TLocalDateTime uses.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string EightDigitDate(const TLocalDateTime& date) {
  // The precision pads with zeros, so month 3 and day 7 are written as 03 and 07.
  return platform::FormatText("%.4d%.2d%.2d", {date.Year, date.Month, date.Day});
}

bool DaysOfDate(int year, int month, int day, std::int64_t& days) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // The range checks come first in the condition. The epoch day gives 0 and the day after it 1.
  // Day 29 of month 2 in a non-leap year fails ok(), and then days is left untouched.
  if (month < 1 || month > 12 || day < 1 || !date.ok()) return false;
  days = sys_days(date).time_since_epoch().count();
  return true;
}

TSettingsClock TSettingsClock::System() { return {platform::TickCount, LocalNow}; }

}  // namespace drelm::settings

#pragma once
// Shared pieces of the listing parser tests: the fixed "now" and date helpers.
#include <cstdio>
#include <string>

#include "engine/date_time.h"
#include "engine/dir_list_entry.h"

namespace drelm::engine::listing_test {

// Saturday 15 June 2024, 10:30: a leap year, in the middle of a month.
inline TDateTime FixedNow() { return EncodeDate(2024, 6, 15) + EncodeTime(10, 30); }
inline TClock FixedClock() {
  return [] { return FixedNow(); };
}

inline TDateTime At(int year, int month, int day, int hour, int minute) {
  return EncodeDate(year, month, day) + EncodeTime(hour, minute);
}

inline std::string DateText(TDateTime value) {
  const TCivilDate d = DecodeDate(value);
  const TTimeOfDay t = DecodeTime(value);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, t.Hour, t.Minute,
                t.Second);
  return text;
}

}  // namespace drelm::engine::listing_test

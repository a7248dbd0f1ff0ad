// The DOS and Unix date rules of directory listings, read directly.
#include "engine/listing_dates.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/engine/listing_test_support.h"

namespace drelm::engine {
namespace {

using listing_test::At;
using listing_test::DateText;

// One table row: the text handed to the reader and the date it must give.
struct TDateCase {
  const char* Text;
  std::optional<TDateTime> Date;  // nullopt: refused
};

// Compares through text so a failure prints readable dates; a refusal shows as "refused", which
// matches only another refusal.
std::string Show(const std::optional<TDateTime>& date) { return date ? DateText(*date) : "refused"; }

// Two-digit years split at 50: 49 gives 2049, 50 gives 1950 and 00 gives 2000, so 02-29-00 is a
// leap day and 02-29-01 is refused. With AM or PM, 12 means hour 0 or 12 and 01PM means 13; hours
// 00 and 13 are refused there. The hour may be blank-padded, but minutes need two digits.
TEST(ListingDosDate, TwelveHourAndTwentyFourHourClocks) {
  const TDateCase cases[] = {
      {"01-02-03  12:05AM", At(2003, 1, 2, 0, 5)},
      {"01-02-03  12:05PM", At(2003, 1, 2, 12, 5)},
      {"01-02-03  01:00PM", At(2003, 1, 2, 13, 0)},
      {"01-02-03  11:59PM", At(2003, 1, 2, 23, 59)},
      {"01-02-03  11:59AM", At(2003, 1, 2, 11, 59)},
      {"01-02-03  07:15pm", At(2003, 1, 2, 19, 15)},
      {"01-02-03  00:00", At(2003, 1, 2, 0, 0)},
      {"01-02-03  23:59", At(2003, 1, 2, 23, 59)},
      {"01-02-03   9:30AM", At(2003, 1, 2, 9, 30)},
      {"12-31-49  10:00", At(2049, 12, 31, 10, 0)},
      {"01-01-50  10:00", At(1950, 1, 1, 10, 0)},
      {"02-29-00  10:00", At(2000, 2, 29, 10, 0)},
      {"02-29-01  10:00", std::nullopt},
      {"00-10-03  10:00", std::nullopt},
      {"01-02-03  24:00", std::nullopt},
      {"01-02-03  13:00PM", std::nullopt},
      {"01-02-03  00:10AM", std::nullopt},
      {"01-02-03  10: 5", std::nullopt},
      {"0x-02-03  10:05", std::nullopt},
      {"01022003  10:05", std::nullopt},
      {"01-02-03  10-05", std::nullopt},
      {"01-02-03  10:0", std::nullopt},
      {"", std::nullopt},
  };
  // The streamed text names the failing row, since every row shares this one assertion.
  for (const TDateCase& c : cases) EXPECT_EQ(Show(ReadDosDate(c.Text)), Show(c.Date)) << c.Text;
}

// Without a year, the date takes today's year unless it falls after today, and then the year
// before. With today on 15 June 2024, Jun 15 stays in 2024 even at 23:59, while Jun 16 and Jul 1
// go to 2023. A date given with a year is set to noon.
TEST(ListingUnixDate, YearOrTimeOfDayRelativeToToday) {
  const TCivilDate today{2024, 6, 15};
  // The day is two characters, blank-padded, so "Jan 1 12:00" is refused; a year may follow after
  // one blank or two, but must have four digits.
  const TDateCase cases[] = {
      {"Jan 01 00:00", At(2024, 1, 1, 0, 0)},
      {"jun 15 23:59", At(2024, 6, 15, 23, 59)},
      {"JUN 16 00:00", At(2023, 6, 16, 0, 0)},
      {"Jul  1 08:09", At(2023, 7, 1, 8, 9)},
      {"Dec 31 12:34", At(2023, 12, 31, 12, 34)},
      {"May 31  9:05", At(2024, 5, 31, 9, 5)},
      {"May 31 9:05", std::nullopt},  // no ":" third: not a time, and not a year
      {"Nov  5  1999", At(1999, 11, 5, 12, 0)},
      {"Nov  5 1999", At(1999, 11, 5, 12, 0)},
      {"Feb 29  2023", std::nullopt},
      {"Feb 29  2024", At(2024, 2, 29, 12, 0)},
      {"Feb 29 23:00", At(2024, 2, 29, 23, 0)},
      {"Sep 31  2020", std::nullopt},
      {"Jan 10   19", std::nullopt},
      {"Jan 10 20199", std::nullopt},
      {"Jan 1 12:00", std::nullopt},
      {"Jan", std::nullopt},
      {"Jan 10 ", std::nullopt},
      {"Juni 10 2020", std::nullopt},
      {"Jun 100 2020", std::nullopt},
      {"Xyz 10  2020", std::nullopt},
  };
  for (const TDateCase& c : cases) EXPECT_EQ(Show(ReadUnixDate(c.Text, today)), Show(c.Date)) << c.Text;
  // Every month name, any case.
  const char* const months[] = {"jan", "FEB", "Mar", "aPr", "may", "jun",
                                "jul", "aug", "sep", "oct", "nov", "dec"};
  // Month names match in any case; index m is month m + 1, each read with year 2020 at noon.
  for (int m = 0; m < 12; ++m) {
    const std::string text = std::string(months[m]) + " 10  2020";
    EXPECT_EQ(Show(ReadUnixDate(text, today)), Show(At(2020, m + 1, 10, 12, 0))) << text;
  }
}

}  // namespace
}  // namespace drelm::engine

#include "engine/date_time.h"

#include <gtest/gtest.h>

using namespace drelm::engine;

TEST(DateTime, DayCountsOfKnownDates) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},       {1900, 3, 1, 61},
      {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2026, 12, 12, 46368},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    TCivilDate back = DecodeDate(c.days + 0.75);
    EXPECT_EQ(back.Year, c.y);
    EXPECT_EQ(back.Month, c.m);
    EXPECT_EQ(back.Day, c.d);
  }
}

TEST(DateTime, TimeOfDayIsTheFraction) {
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0), 0.5);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0), 0.25);
  TTimeOfDay t = DecodeTime(EncodeDate(2001, 5, 6) + EncodeTime(23, 59, 58));
  EXPECT_EQ(t.Hour, 23);
  EXPECT_EQ(t.Minute, 59);
  EXPECT_EQ(t.Second, 58);
}

TEST(DateTime, ValidityOfCalendarDates) {
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
  EXPECT_FALSE(IsValidDate(2023, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(2020, 13, 1));
  EXPECT_FALSE(IsValidDate(2020, 4, 31));
  EXPECT_FALSE(IsValidTime(24, 0));
  EXPECT_TRUE(IsValidTime(23, 59, 59));
}

TEST(DateTime, UnixTimeRoundTripsThroughLocalTime) {
  std::time_t t = 1700000000;
  EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(t)), t);
}

/*
 * Checks that TGaugeRange keeps min, position and max in order whichever is set, pushing the
 * others along, with 100 as the starting maximum as the first clamp shows, and that Percent rounds
 * halves to even, down to a full int64 range.
 */
#include "setup/gauge_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace drelm::setup {
namespace {

TEST(GaugeRange, EachFigureIsClampedToTheOthers) {
  TGaugeRange gauge;
  gauge.SetPosition(150);
  EXPECT_EQ(gauge.Position(), 100);
  gauge.SetMax(40);
  EXPECT_EQ(gauge.Position(), 40) << "a maximum below the position moves it down";
  gauge.SetMin(60);
  EXPECT_EQ(gauge.Max(), 60);
  EXPECT_EQ(gauge.Position(), 60);
  gauge.SetMax(10);
  EXPECT_EQ(gauge.Min(), 10);
  gauge.SetPosition(-5);
  EXPECT_EQ(gauge.Position(), 10);
}

TEST(GaugeRange, PercentRoundsHalvesToEven) {
  const struct {
    std::int64_t Min, Max, Position;
    int Percent;
  } cases[] = {
      {0, 100, 0, 0},
      {0, 100, 100, 100},
      {0, 200, 1, 0},  // 0.5 -> 0
      {0, 200, 3, 2},  // 1.5 -> 2
      {0, 200, 5, 2},  // 2.5 -> 2
      {0, 3, 1, 33},
      {0, 3, 2, 67},
      {5, 5, 5, 0},  // min equals max
      {10, 20, 15, 50},
      {0, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() / 2, 50},
  };
  for (const auto& c : cases) {
    TGaugeRange gauge;
    gauge.SetMax(c.Max);
    gauge.SetMin(c.Min);
    // E.g. {0, 3, 2}: 2 of 3 is 66.7 and gives 67; {10, 20, 15} is halfway and gives 50.
    gauge.SetPosition(c.Position);
    EXPECT_EQ(gauge.Percent(), c.Percent) << c.Min << " " << c.Max << " " << c.Position;
  }
}

}  // namespace
}  // namespace drelm::setup

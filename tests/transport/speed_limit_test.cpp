/*
 * Checks SpeedLimitPauseMs against a table of named cases. The pause is the time count bytes
 * should take at limit bytes per second (count * 1000 / limit ms), less the time already spent,
 * rounded half to even. It is zero when the transfer is already on time or late, when the limit is
 * zero or negative, or when nothing moved.
 */
#include "transport/speed_limit.h"

#include <gtest/gtest.h>

#include <cstdint>

using drelm::transport::SpeedLimitPauseMs;

namespace {

struct TPauseCase {
  const char* name;
  std::int64_t count;
  std::int32_t limit;
  std::int64_t elapsedMs;
  std::int64_t expectedMs;
};

// Worked rows: 4096 bytes at 1024 B/s should take 4000 ms, less 100 elapsed gives 3900; 786 * 1000
// / 512 = 1535.156 gives 1535. In the last row 2,000,000,000 * 1000 is far beyond 32 bits and must
// come out exact in 64.
const TPauseCase kPauseCases[] = {
    {"4096 bytes at 1024 B/s that took 100 ms", 4096, 1024, 100, 3900},
    {"786 bytes at 512 B/s, instant", 786, 512, 0, 1535},  // 1535.156
    {"rounds up above a half", 7, 4, 0, 1750},
    {"2.5 ms rounds to 2 (half to even)", 5, 2000, 0, 2},
    {"3.5 ms rounds to 4 (half to even)", 7, 2000, 0, 4},
    {"0.5 ms rounds to 0 (half to even)", 1, 2000, 0, 0},
    {"1.5 ms rounds to 2 (half to even)", 3, 2000, 0, 2},
    {"half to even after the elapsed time: 12.5 - 10", 25, 2000, 10, 2},
    {"1.6 ms rounds to 2", 16, 10000, 0, 2},
    {"1.4 ms rounds to 1", 14, 10000, 0, 1},
    {"transfer slower than the cap: no pause", 1000, 1000, 1500, 0},
    {"exactly on time: no pause", 1000, 1000, 1000, 0},
    {"no cap at 0", 4096, 0, 0, 0},
    {"no cap below 0", 4096, -5, 0, 0},
    {"nothing moved", 0, 1024, 0, 0},
    {"large counts do not overflow", std::int64_t{2000000000}, 1, 0, std::int64_t{2000000000} * 1000},
};

TEST(SpeedLimitPause, FollowsTheTable) {
  for (const auto& c : kPauseCases) {
    // Streaming the case name labels which row failed.
    EXPECT_EQ(SpeedLimitPauseMs(c.count, c.limit, c.elapsedMs), c.expectedMs) << c.name;
  }
}

}  // namespace

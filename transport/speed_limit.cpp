#include "transport/speed_limit.h"

#include <cmath>

namespace drelm::transport {

namespace {

// Explicit so that it does not depend on the floating-point rounding mode.
double RoundHalfToEven(double x) {
  double r = std::floor(x);
  const double fraction = x - r;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

}  // namespace

std::int64_t SpeedLimitPauseMs(std::int64_t count, std::int32_t bytesPerSecond, std::int64_t elapsedMs) {
  if (bytesPerSecond <= 0 || count <= 0) return 0;
  const double due = static_cast<double>(count) * 1000.0 / static_cast<double>(bytesPerSecond);
  const double pause = RoundHalfToEven(due - static_cast<double>(elapsedMs));
  return pause > 0 ? static_cast<std::int64_t>(pause) : 0;
}

}  // namespace drelm::transport

/*
 * Keeps a progress bar's minimum, maximum and position consistent, and works out the done share as
 * a rounded percentage. It computes in unsigned 64 bits so that no range can overflow.
 */
#include "setup/gauge_range.h"

#include <algorithm>

namespace drelm::setup {

// Raising the minimum above the maximum drags the maximum up with it, and the position follows.
void TGaugeRange::SetMin(std::int64_t value) {
  min_ = value;
  max_ = std::max(max_, min_);
  position_ = std::clamp(position_, min_, max_);
}

void TGaugeRange::SetMax(std::int64_t value) {
  max_ = value;
  min_ = std::min(min_, max_);
  position_ = std::clamp(position_, min_, max_);
}

void TGaugeRange::SetPosition(std::int64_t value) { position_ = std::clamp(value, min_, max_); }

int TGaugeRange::Percent() const {
  if (min_ == max_) return 0;
  // In unsigned 64 bits; very large spans are scaled down first so that
  // position * 100 cannot overflow (the percentage hardly changes).
  std::uint64_t span = static_cast<std::uint64_t>(max_) - static_cast<std::uint64_t>(min_);
  std::uint64_t done = static_cast<std::uint64_t>(position_) - static_cast<std::uint64_t>(min_);
  // Once span is below 2^56, done is too, and done * 100 stays below 2^63.
  while (span >= (std::uint64_t{1} << 56)) {
    span >>= 1;
    done >>= 1;
  }
  std::uint64_t quotient = done * 100 / span;
  const std::uint64_t remainder = done * 100 % span;
  // With min 0 and max 200, position 1 gives quotient 0 and an exact half, so it stays 0. Position
  // 3 gives quotient 1 and a half, so it rounds to the even 2.
  if (remainder * 2 > span || (remainder * 2 == span && quotient % 2 == 1)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace drelm::setup

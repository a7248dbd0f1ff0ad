#pragma once
// The figures of a progress bar: a minimum, a maximum and a position, each
// clamped to the other two when it is set (a maximum below the position moves
// the position down, and so on), and the share of the way as a percentage.
#include <cstdint>

namespace drelm::setup {

class TGaugeRange {
 public:
  std::int64_t Min() const { return min_; }
  std::int64_t Max() const { return max_; }
  std::int64_t Position() const { return position_; }

  void SetMin(std::int64_t value);
  void SetMax(std::int64_t value);
  void SetPosition(std::int64_t value);

  // (position - min) / (max - min) * 100, rounded to the nearest integer with
  // halves to even; 0 when min equals max.
  int Percent() const;

 private:
  std::int64_t min_ = 0;
  std::int64_t max_ = 100;
  std::int64_t position_ = 0;
};

}  // namespace drelm::setup

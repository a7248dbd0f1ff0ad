#pragma once
// Arithmetic on numbers that come from outside (listing sizes, stored
// counters): the result sticks at the type's bounds instead of overflowing.
// Pure functions.
#include <cstdint>
#include <limits>

namespace drelm::engine {

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
}

// `value` within [low, high].
template <typename T>
constexpr T Clamped(T value, T low, T high) {
  return value < low ? low : (high < value ? high : value);
}

}  // namespace drelm::engine

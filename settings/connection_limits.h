#pragma once
// The ranges the connect dialog allows for a server account's connection
// numbers. Numbers of an account that come from a file (a queue file's
// server records) are clamped to the same ranges, so that no file can give
// an account a time-out of 0, a negative delay or endless log-on attempts.
#include <algorithm>
#include <cstdint>

namespace drelm::settings {

struct TNumberRange {
  int Min;
  int Max;
  // The value, or the nearer end of the range when it lies outside.
  constexpr int Clamp(std::int64_t value) const {
    return static_cast<int>(std::clamp<std::int64_t>(value, Min, Max));
  }
};

// Log-on attempts before a worker gives up.
inline constexpr TNumberRange kConRetriesRange{1, 999};
// Seconds every socket of a worker waits.
inline constexpr TNumberRange kConTimeoutRange{1, 3600};
// Seconds between two log-on attempts.
inline constexpr TNumberRange kRetryDelayRange{0, 3600};
// Seconds an idle transfer worker waits for work before it ends.
inline constexpr TNumberRange kIdleTimeoutRange{1, 3600};

}  // namespace drelm::settings

#pragma once
// Throughput cap arithmetic of a socket. Pure; safe from any thread.
#include <cstdint>

namespace drelm::transport {

// Milliseconds to pause after `count` bytes were moved in `elapsedMs`
// milliseconds so that the average stays at `bytesPerSecond`:
// count * 1000 / bytesPerSecond - elapsedMs, rounded to the nearest integer
// with halves to even. Returns 0 when no pause is due or when bytesPerSecond
// is 0 or less (no cap).
std::int64_t SpeedLimitPauseMs(std::int64_t count, std::int32_t bytesPerSecond, std::int64_t elapsedMs);

}  // namespace drelm::transport

#pragma once
// Millisecond tick count and plain sleeping. Safe from any thread.
#include <cstdint>

namespace drelm::platform {

// Milliseconds of a monotonic clock; only differences between two readings mean anything.
std::int64_t TickCount();

// Sleeps the calling thread. Use AbortableSleep (abort_request.h) in threads
// that another thread may cancel.
void SleepMs(std::int64_t milliseconds);

}  // namespace drelm::platform

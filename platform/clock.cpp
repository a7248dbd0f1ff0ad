/*
 * Reads std::chrono::steady_clock, which never goes backwards, and sleeps with std::this_thread;
 * zero or negative durations return at once.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace drelm::platform {

std::int64_t TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(std::int64_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace drelm::platform

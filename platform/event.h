#pragma once
// An auto-reset (or manual-reset) event: Set wakes one waiter, or the next one
// to wait when nobody waits yet. Any thread may Set, Reset or wait.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace drelm::platform {

class TEvent {
 public:
  explicit TEvent(bool autoReset = true, bool initiallySet = false);
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void Set();
  void Reset();
  // Waits until the event is set or the time-out (milliseconds, >= 0) passes.
  // Returns true when the event was set; an auto-reset event is then clear again.
  bool WaitFor(std::int64_t timeoutMs);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool autoReset_;
  bool signalled_;
};

}  // namespace drelm::platform

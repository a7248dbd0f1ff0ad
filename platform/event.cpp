/*
 * A mutex-guarded flag with a condition variable; an auto-reset event lowers the flag again for
 * the one waiter that takes it.
 */
#include "platform/event.h"

#include <chrono>

namespace drelm::platform {

TEvent::TEvent(bool autoReset, bool initiallySet) : autoReset_(autoReset), signalled_(initiallySet) {}

void TEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  // One woken waiter suffices for auto-reset, since the first to wake clears the flag.
  if (autoReset_)
    changed_.notify_one();
  else
    changed_.notify_all();
}

void TEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool TEvent::WaitFor(std::int64_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (timeoutMs < 0) timeoutMs = 0;
  bool set = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
  if (set && autoReset_) signalled_ = false;
  return set;
}

bool TEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}

}  // namespace drelm::platform

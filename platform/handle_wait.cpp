/*
 * Blocking waits that the calling thread's abort request can end early. Each poll() watches the
 * target descriptor together with the abort request's handle, so posting an abort wakes the wait
 * at once. The time-out is held as an absolute deadline on TickCount() and recomputed each turn,
 * so an interrupted poll (EINTR) or a sliced wait does not stretch the total wait.
 */
#include "platform/handle_wait.h"

#include <poll.h>

#include <cerrno>

#include "platform/abort_request.h"
#include "platform/clock.h"

namespace drelm::platform {

namespace {

// poll() takes an int time-out; longer waits are cut into slices.
int SliceOf(std::int64_t remainingMs) {
  // 2^30 ms (about 12.4 days) still fits an int; a longer remainder is polled one slice at a time,
  // and the callers' loops poll again until their deadline.
  constexpr std::int64_t kMaxSlice = 1 << 30;
  if (remainingMs < 0) return -1;
  return static_cast<int>(remainingMs > kMaxSlice ? kMaxSlice : remainingMs);
}

}  // namespace

TWaitResult WaitForHandle(int fd, bool forRead, std::int64_t timeoutMs) {
  if (fd < 0) return TWaitResult::Failed;
  auto& abort = *CurrentThreadAbortRequest();
  const std::int64_t deadline = TickCount() + (timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    std::int64_t remaining = timeoutMs < 0 ? -1 : deadline - TickCount();
    // Once the deadline has passed, the remainder is held at 0, so poll checks readiness one last
    // time without blocking before TimedOut is returned.
    if (timeoutMs >= 0 && remaining < 0) remaining = 0;
    pollfd fds[2] = {{fd, static_cast<short>(forRead ? POLLIN : POLLOUT), 0}, {abort.Handle(), POLLIN, 0}};
    int n = poll(fds, 2, SliceOf(remaining));
    if (n < 0) {
      if (errno == EINTR) continue;
      return TWaitResult::Failed;
    }
    // The abort is tested before readiness, so when both fire in the same poll the result is
    // Aborted and the request is consumed.
    if (fds[1].revents & POLLIN) {
      abort.Consume();
      return TWaitResult::Aborted;
    }
    if (fds[0].revents & POLLNVAL) return TWaitResult::Failed;
    // Hang-up and error count as ready: the following receive or send reports
    // what happened (0 bytes for an orderly close, an error otherwise).
    if (fds[0].revents) return TWaitResult::Ready;
    if (timeoutMs >= 0 && TickCount() >= deadline) return TWaitResult::TimedOut;
  }
}

bool AbortableSleep(std::int64_t milliseconds) {
  if (milliseconds <= 0) return true;
  auto& abort = *CurrentThreadAbortRequest();
  const std::int64_t deadline = TickCount() + milliseconds;
  for (;;) {
    std::int64_t remaining = deadline - TickCount();
    if (remaining <= 0) return true;
    pollfd p{abort.Handle(), POLLIN, 0};
    int n = poll(&p, 1, SliceOf(remaining));
    if (n > 0) return false;
    if (n < 0 && errno != EINTR) {
      SleepMs(remaining);
      return true;
    }
  }
}

}  // namespace drelm::platform

/*
 * A single-threaded poll() loop over watched descriptors, timers and calls posted from other
 * threads. Each RunOnce builds a poll set from an eventfd wake handle plus every watch, and waits
 * no longer than the earliest timer. It then runs the posted calls, the due timers and the
 * callbacks of ready watches, in that order. Post and Quit touch only posted_ (under postedMutex_)
 * and the atomic quit flag, then write to the eventfd so that a blocked poll returns. Callbacks
 * are held through shared_ptr, so a watch or timer removed while its callback runs is not
 * destroyed mid-call.
 */
#include "platform/headless_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/clock.h"

namespace drelm::platform {

namespace {

// RunUntil looks at its condition at least this often, so that a condition on
// state another thread changes is seen without a loop event.
constexpr std::int64_t kConditionCheckMs = 10;

int PollTimeout(std::int64_t ms) {
  if (ms < 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

}  // namespace

// The eventfd is non-blocking, so ClearWake's read returns at once when the counter is already
// zero; a failure here throws, so a constructed loop always has a valid wake handle.
THeadlessEventLoop::THeadlessEventLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

THeadlessEventLoop::~THeadlessEventLoop() { close(wakeFd_); }

TLoopId THeadlessEventLoop::WatchReadable(int fd, TLoopCallback callback) {
  // Watches and timers draw ids from the same counter, so one id never names both a watch and a
  // timer.
  const TLoopId id = nextId_++;
  watches_.push_back({id, fd, std::make_shared<TLoopCallback>(std::move(callback))});
  return id;
}

void THeadlessEventLoop::Unwatch(TLoopId watch) {
  std::erase_if(watches_, [&](const TWatch& w) { return w.Id == watch; });
}

TLoopId THeadlessEventLoop::StartTimer(std::int64_t intervalMs, bool repeating, TLoopCallback callback) {
  // A repeating timer of 0 ms would leave no room for anything else.
  const std::int64_t interval = std::max<std::int64_t>(intervalMs, repeating ? 1 : 0);
  const TLoopId id = nextId_++;
  timers_[id] = {TickCount() + interval, interval, repeating,
                 std::make_shared<TLoopCallback>(std::move(callback))};
  return id;
}

void THeadlessEventLoop::CancelTimer(TLoopId timer) { timers_.erase(timer); }

void THeadlessEventLoop::Post(TLoopCallback callback) {
  if (!callback) return;
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(callback));
  }
  std::uint64_t one = 1;
  // Each write adds 1 to the eventfd counter, and ClearWake resets the whole count with one read,
  // so many posts between turns cost a single wake.
  [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

void THeadlessEventLoop::Run() {
  while (!quitRequested_.exchange(false)) RunOnce(-1);
}

void THeadlessEventLoop::Quit() {
  quitRequested_ = true;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

bool THeadlessEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  // A negative time-out counts as 0: done() is checked once, and false is returned without running
  // a turn.
  const std::int64_t deadline = TickCount() + std::max<std::int64_t>(timeoutMs, 0);
  for (;;) {
    if (done()) return true;
    const std::int64_t left = deadline - TickCount();
    if (left <= 0) return false;
    // Turns are capped at kConditionCheckMs; for example, a 25 ms time-out with nothing happening
    // gives turns of 10, 10 and 5 ms, with done() checked between them.
    RunOnce(std::min(left, kConditionCheckMs));
  }
}

std::int64_t THeadlessEventLoop::WaitLimit(std::int64_t maxWaitMs) const {
  std::int64_t limit = maxWaitMs;
  if (!timers_.empty()) {
    const auto earliest = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
      return a.second.Due < b.second.Due;
    });
    // An overdue timer gives 0, so poll returns at once and RunOnce runs it without blocking.
    const std::int64_t untilDue = std::max<std::int64_t>(earliest->second.Due - TickCount(), 0);
    limit = limit < 0 ? untilDue : std::min(limit, untilDue);
  }
  return limit;
}

void THeadlessEventLoop::ClearWake() {
  std::uint64_t count;
  [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
}

bool THeadlessEventLoop::RunPosted() {
  std::deque<TLoopCallback> calls;
  {
    std::lock_guard lock(postedMutex_);
    // The queue is taken whole under the lock and run outside it, so a call may Post again without
    // deadlock; calls posted meanwhile wait for the next turn.
    calls.swap(posted_);
  }
  for (auto& call : calls) call();
  return !calls.empty();
}

bool THeadlessEventLoop::RunDueTimers() {
  const std::int64_t now = TickCount();
  std::vector<std::pair<std::int64_t, TLoopId>> due;
  for (const auto& [id, timer] : timers_)
    if (timer.Due <= now) due.emplace_back(timer.Due, id);
  // The pairs sort by due time, then by id, so the timer that was due earliest runs first.
  std::sort(due.begin(), due.end());
  bool ran = false;
  for (const auto& [when, id] : due) {
    // An earlier callback of this turn may have cancelled it.
    const auto found = timers_.find(id);
    if (found == timers_.end()) continue;
    const TShared callback = found->second.Callback;
    if (found->second.Repeating)
      found->second.Due = now + found->second.Interval;
    else
      timers_.erase(found);
    (*callback)();
    ran = true;
  }
  return ran;
}

bool THeadlessEventLoop::RunOnce(std::int64_t maxWaitMs) {
  std::vector<pollfd> fds;
  std::vector<TLoopId> ids;
  fds.push_back({wakeFd_, POLLIN, 0});
  for (const auto& watch : watches_) {
    fds.push_back({watch.Fd, POLLIN, 0});
    ids.push_back(watch.Id);
  }
  const int ready = poll(fds.data(), fds.size(), PollTimeout(WaitLimit(maxWaitMs)));
  if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");

  // The wake is cleared before the posted calls run, so a Post that arrives during them writes
  // again and makes the next poll return.
  if (ready > 0 && fds[0].revents != 0) ClearWake();
  bool ran = RunPosted();
  // RunDueTimers stands first in the ||, so it runs even when posted calls already ran.
  ran = RunDueTimers() || ran;
  // On a time-out or EINTR, revents is not read and no watch callback runs this turn.
  if (ready <= 0) return ran;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const short events = fds[i + 1].revents;
    if (events == 0) continue;
    const auto found =
        std::find_if(watches_.begin(), watches_.end(), [&](const TWatch& w) { return w.Id == ids[i]; });
    if (found == watches_.end()) continue;  // ended by an earlier callback
    if (events & POLLNVAL) {
      // Closed while watched: it would poll ready for ever.
      watches_.erase(found);
      continue;
    }
    const TShared callback = found->Callback;
    (*callback)();
    ran = true;
  }
  return ran;
}

}  // namespace drelm::platform

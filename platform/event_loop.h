#pragma once
// The main thread's event loop as the toolkit-free code sees it: watch a
// descriptor for readability, timers, calls posted from anywhere, and runs
// that end on request or once a condition holds. The headless loop
// (headless_event_loop.h) serves the tests and the command-line program; the
// desktop program supplies one built on its toolkit's loop.
//
// Threads: Post and Quit may be called from any thread; everything else only
// from the loop's own thread. Callbacks run on the loop's thread, one at a
// time, and may add or remove watches and timers (their own included).
#include <cstdint>
#include <functional>

namespace drelm::platform {

using TLoopCallback = std::function<void()>;
// Names a watch or a timer; 0 names nothing.
using TLoopId = std::uint64_t;

class TEventLoop {
 public:
  virtual ~TEventLoop() = default;

  // Calls `callback` whenever `fd` is readable (or has hung up), again and
  // again while it stays so, until Unwatch. The callback should read what is
  // there. The descriptor stays the caller's; unwatch it before closing it.
  virtual TLoopId WatchReadable(int fd, TLoopCallback callback) = 0;
  // Stops a watch; an unknown or finished id is ignored.
  virtual void Unwatch(TLoopId watch) = 0;

  // Calls `callback` once after intervalMs, or every intervalMs when
  // repeating, until CancelTimer. A single-shot timer is finished once it
  // has fired.
  virtual TLoopId StartTimer(std::int64_t intervalMs, bool repeating, TLoopCallback callback) = 0;
  virtual void CancelTimer(TLoopId timer) = 0;

  // Any thread: runs `callback` on the loop's thread at its next turn, in
  // the order of posting.
  virtual void Post(TLoopCallback callback) = 0;

  // Runs until Quit.
  virtual void Run() = 0;
  // Any thread: makes the innermost Run in progress return after the
  // callback now running; with none in progress, the next Run returns at
  // once. RunUntil is not affected.
  virtual void Quit() = 0;
  // Runs until `done` holds (checked before and after each turn) or timeoutMs
  // have passed; returns whether `done` held. May be called from a callback.
  virtual bool RunUntil(const std::function<bool()>& done, std::int64_t timeoutMs) = 0;
};

}  // namespace drelm::platform

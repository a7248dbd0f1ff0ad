#pragma once
// An event loop without any toolkit, built on poll(): for the tests and the
// command-line program. See event_loop.h for what each operation promises.
//
// Threads: Post and Quit from any thread; the rest from the thread that runs
// the loop.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/event_loop.h"

namespace drelm::platform {

class THeadlessEventLoop final : public TEventLoop {
 public:
  THeadlessEventLoop();
  ~THeadlessEventLoop() override;
  THeadlessEventLoop(const THeadlessEventLoop&) = delete;
  THeadlessEventLoop& operator=(const THeadlessEventLoop&) = delete;

  TLoopId WatchReadable(int fd, TLoopCallback callback) override;
  void Unwatch(TLoopId watch) override;
  TLoopId StartTimer(std::int64_t intervalMs, bool repeating, TLoopCallback callback) override;
  void CancelTimer(TLoopId timer) override;
  void Post(TLoopCallback callback) override;
  void Run() override;
  void Quit() override;
  bool RunUntil(const std::function<bool()>& done, std::int64_t timeoutMs) override;

  // One turn: waits up to maxWaitMs (negative: until something happens) for a
  // readable descriptor, a due timer, a posted call or a quit request, then
  // runs the posted calls, the due timers and the watches of readable
  // descriptors. Returns whether any callback ran.
  bool RunOnce(std::int64_t maxWaitMs);

 private:
  // Callbacks are shared so that one may end its own watch or timer while it runs.
  using TShared = std::shared_ptr<TLoopCallback>;
  struct TWatch {
    TLoopId Id;
    int Fd;
    TShared Callback;
  };
  struct TTimer {
    std::int64_t Due;
    std::int64_t Interval;
    bool Repeating;
    TShared Callback;
  };

  std::int64_t WaitLimit(std::int64_t maxWaitMs) const;
  bool RunPosted();
  bool RunDueTimers();
  void ClearWake();

  TLoopId nextId_ = 1;
  std::vector<TWatch> watches_;
  std::map<TLoopId, TTimer> timers_;

  int wakeFd_;  // readable while a call is posted or a quit is requested
  std::mutex postedMutex_;
  std::deque<TLoopCallback> posted_;
  std::atomic<bool> quitRequested_{false};
};

}  // namespace drelm::platform

#pragma once
// TDirChangeWatcher: one watch of one local directory in a thread of its own
// (inotify). Changes to the names and sizes of the directory's entries, not
// of its subdirectories, are gathered for a short interval after the first
// one and then reported once through `deliver`, which hands the report to the
// owner's thread and returns after it was handled. The watch ends on a stop
// request, or on its own when the directory cannot be watched (no report, no
// failure) or the watch breaks (the directory is removed: Failure() says so).
//
// Threads: the constructor, RequestStop, the queries and the destructor run
// in the owner's thread; `deliver` runs in the watcher's thread. Every wait of
// the watcher polls the inotify descriptor together with its wake-up handle,
// with a time-out.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace drelm::services {

struct TDirChangeTimings {
  // Changes within this interval after the first one are reported together
  // with it, at the interval's end: one report for a burst of changes.
  std::int64_t BurstMs = 500;
  // The longest single wait before the watcher looks at its stop request.
  std::int64_t WaitSliceMs = 1000;
};

// The failure that ends a watch whose directory went away.
inline constexpr const char* kWatchBrokenText = "FindNextChangeNotification failed";

class TDirChangeWatcher {
 public:
  using TDeliver = std::function<void(TDirChangeWatcher& watcher)>;
  TDirChangeWatcher(std::string directory, TDirChangeTimings timings, TDeliver deliver);
  // Requests the stop and waits for the thread. The owner must not be
  // blocked from handling a delivery meanwhile, or must have released it.
  ~TDirChangeWatcher();
  TDirChangeWatcher(const TDirChangeWatcher&) = delete;
  TDirChangeWatcher& operator=(const TDirChangeWatcher&) = delete;

  // Sets up the watch and starts the thread; a directory that cannot be
  // watched ends the watch at once.
  void Start();
  // Asks the thread to stop and wakes it; it reports nothing after it has
  // seen the request.
  void RequestStop();
  bool StopRequested() const { return stop_.load(); }
  // Whether the thread has ended; EndedHandle polls readable from then on.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  int EndedHandle() const { return endedFd_; }
  // Why the watch ended on its own; empty otherwise. Read once Ended().
  const std::string& Failure() const { return failure_; }
  const std::string& Directory() const { return directory_; }

 private:
  enum class TWait { Change, Stop, TimedOut, Broken };
  void Run();
  void End();
  void Watch(int notifyFd);
  TWait WaitForChange(int notifyFd, std::int64_t timeoutMs);

  std::string directory_;
  TDirChangeTimings timings_;
  TDeliver deliver_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::string failure_;
  int notifyFd_ = -1;  // closed by the thread when it ends
  int wakeFd_;
  int endedFd_ = -1;
  std::thread thread_;
};

}  // namespace drelm::services

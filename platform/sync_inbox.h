#pragma once
// A synchronous hand-over from worker threads to one owning thread (the main
// thread): a worker calls Call() with a task and blocks until the owning thread
// has run it, so the task may read and change the worker without locks.
//
// Call() is for any thread but the owner. HandleOne/HandleAll/WaitAndHandle
// are for the owning thread only. WakeHandle() polls readable while tasks are
// pending, for event loops that watch descriptors.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/thread_check.h"

namespace drelm::platform {

class TSyncInbox {
 public:
  TSyncInbox();
  ~TSyncInbox();
  TSyncInbox(const TSyncInbox&) = delete;
  TSyncInbox& operator=(const TSyncInbox&) = delete;

  // Queues the task and waits until the owning thread has run it. Returns
  // false, without running it, once the inbox is closed (waiting callers are
  // released by Close).
  bool Call(std::function<void()> task);

  // Runs the oldest pending task, if any; returns whether one ran.
  bool HandleOne();
  // Runs pending tasks until none is left; returns how many ran.
  int HandleAll();
  // Waits up to timeoutMs for a task, then runs every pending one.
  int WaitAndHandle(std::int64_t timeoutMs);

  // Refuses further tasks and releases every waiting caller.
  void Close();
  bool Closed() const;

  int WakeHandle() const { return wakeFd_; }

 private:
  // The thread that handles the calls: the one that made the inbox.
  TThreadAffinity thread_;
  // One waiting caller. Each has its own condition, so that a finished task
  // wakes only its own caller, not every worker blocked in Call().
  struct TPending {
    std::function<void()> Task;
    bool Done = false;
    std::condition_variable Finished;
  };

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<TPending>> queue_;
  bool closed_ = false;
  int wakeFd_;
};

}  // namespace drelm::platform

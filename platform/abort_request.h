#pragma once
// The per-thread abort request. Another thread posts it to cancel whatever the
// owning thread is blocked in: the owning thread's current blocking wait (or,
// when none is in progress, its next one) fails at once. One post cancels one
// wait; posts that arrive before it is consumed merge into one.
//
// Post, IsPending and MayBePending are safe from any thread; Consume is for
// the owning thread.
#include <atomic>
#include <memory>

namespace drelm::platform {

class TAbortRequest {
 public:
  TAbortRequest();
  ~TAbortRequest();
  TAbortRequest(const TAbortRequest&) = delete;
  TAbortRequest& operator=(const TAbortRequest&) = delete;

  void Post();
  bool IsPending() const;
  // A look without a system call, for calls that would not block anyway:
  // true whenever a request is pending (now and then also just after one
  // was consumed).
  bool MayBePending() const { return posted_.load(std::memory_order_acquire); }
  // Clears a pending request; returns whether one was pending.
  bool Consume();
  // A descriptor that polls readable while a request is pending.
  int Handle() const { return fd_; }

 private:
  int fd_;
  std::atomic<bool> posted_{false};
};

// The calling thread's own abort request, made on first use. Hand the pointer
// to whoever may cancel this thread; it stays valid after the thread ends.
const std::shared_ptr<TAbortRequest>& CurrentThreadAbortRequest();

// Makes the given request the calling thread's own, so that an owner can hold
// a thread's request before the thread runs. Call first thing in the thread.
void BindThreadAbortRequest(std::shared_ptr<TAbortRequest> request);

}  // namespace drelm::platform

#pragma once
// Where a worker's notifications go, and the standard way to get them into
// the owner's thread.
#include <functional>

#include "platform/sync_inbox.h"

namespace drelm::engine {

class TDrelm;
class TFTPJob;

class TDrelmOwner {
 public:
  virtual ~TDrelmOwner() = default;
  // Runs in the worker's thread. Must not return before the notification has
  // been handled in the owner's thread. `job` is null for the end of a thread.
  virtual void Deliver(int code, TDrelm& worker, TFTPJob* job) = 0;
};

// Hands each notification to the owner's thread through an inbox; the owner's
// thread runs the handler when it drains the inbox (HandleAll, or its event
// loop watching WakeHandle).
class TInboxOwner : public TDrelmOwner {
 public:
  using THandler = std::function<void(int code, TDrelm& worker, TFTPJob* job)>;

  explicit TInboxOwner(THandler handler) : handler_(std::move(handler)) {}
  void Deliver(int code, TDrelm& worker, TFTPJob* job) override {
    // A handler's failure never reaches the worker: it goes on as if the
    // handler had returned normally.
    inbox_.Call([&] {
      try {
        handler_(code, worker, job);
      } catch (...) {
      }
    });
  }
  platform::TSyncInbox& Inbox() { return inbox_; }

 private:
  THandler handler_;
  platform::TSyncInbox inbox_;
};

}  // namespace drelm::engine

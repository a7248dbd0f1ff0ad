#pragma once
// Where a worker's notifications go, and the standard way to get them into
// the owner's thread.
#include <functional>
#include <span>

#include "engine/handler_failure.h"
#include "platform/sync_inbox.h"

namespace drelm::engine {

class TDrelm;
class TFTPJob;

// One notification of a worker: its code, the job it is about and, for a
// change of state that waited with others (1145), the state it brings.
struct TNotice {
  int Code;
  TFTPJob* Job;
  int State = kNoState;
  static constexpr int kNoState = -1;
};

// The owner's thread calls this for each notice of a batch, in order, right
// before it would handle it, and also for a notice it does not handle: the
// worker takes the state the notice brings, so that a handler sees the end
// of a job in the state the job ran in and the notices after a change in
// the new one. The result says whether the notice is still due: a worker
// asks for work (1138) only when it is idle and not told to stop, so a
// request that follows a handler that gave it a job, or stopped it, is
// dropped as the worker would not have sent it.
bool TakeUpNotice(const TNotice& notice, TDrelm& worker);

class TDrelmOwner {
 public:
  virtual ~TDrelmOwner() = default;
  // Runs in the worker's thread. Must not return before the notification has
  // been handled in the owner's thread. `job` is null for the end of a thread.
  virtual void Deliver(int code, TDrelm& worker, TFTPJob* job) = 0;
  // Several notifications of one worker, handled in order in one hand-over
  // (one wait for the owner's thread instead of one per notification); each
  // is taken up (TakeUpNotice) and goes only while it is still due.
  virtual void DeliverAll(TDrelm& worker, std::span<const TNotice> notices) {
    for (const TNotice& notice : notices)
      if (TakeUpNotice(notice, worker)) Deliver(notice.Code, worker, notice.Job);
  }
  // False for a notification the owner does nothing with at present: the
  // worker need not hand it over at all.
  virtual bool Wants(int /*code*/) const { return true; }
};

// Hands each notification to the owner's thread through an inbox; the owner's
// thread runs the handler when it drains the inbox (HandleAll, or its event
// loop watching WakeHandle).
class TInboxOwner : public TDrelmOwner {
 public:
  using THandler = std::function<void(int code, TDrelm& worker, TFTPJob* job)>;

  explicit TInboxOwner(THandler handler) : handler_(std::move(handler)) {}
  void Deliver(int code, TDrelm& worker, TFTPJob* job) override {
    inbox_.Call([&] { Handle(code, worker, job); });
  }
  void DeliverAll(TDrelm& worker, std::span<const TNotice> notices) override {
    inbox_.Call([&] {
      for (const TNotice& notice : notices)
        if (TakeUpNotice(notice, worker)) Handle(notice.Code, worker, notice.Job);
    });
  }
  platform::TSyncInbox& Inbox() { return inbox_; }

 private:
  // A handler's failure never reaches the worker: it goes on as if the
  // handler had returned normally, and the failure is told on stderr.
  void Handle(int code, TDrelm& worker, TFTPJob* job) {
    try {
      handler_(code, worker, job);
    } catch (...) {
      ReportHandlerFailure({});
    }
  }

  THandler handler_;
  platform::TSyncInbox inbox_;
};

}  // namespace drelm::engine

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

// One notification of a worker: its code and the job it is about.
struct TNotice {
  int Code;
  TFTPJob* Job;
};

// A worker asks for work (1138) only when it is idle and not told to stop:
// in a batch, a request that follows a handler that gave it a job, or
// stopped it, is dropped as the worker would not have sent it.
bool NoticeStillDue(const TNotice& notice, const TDrelm& worker);

class TDrelmOwner {
 public:
  virtual ~TDrelmOwner() = default;
  // Runs in the worker's thread. Must not return before the notification has
  // been handled in the owner's thread. `job` is null for the end of a thread.
  virtual void Deliver(int code, TDrelm& worker, TFTPJob* job) = 0;
  // Several notifications of one worker, handled in order in one hand-over
  // (one wait for the owner's thread instead of one per notification); each
  // goes only while NoticeStillDue.
  virtual void DeliverAll(TDrelm& worker, std::span<const TNotice> notices) {
    for (const TNotice& notice : notices)
      if (NoticeStillDue(notice, worker)) Deliver(notice.Code, worker, notice.Job);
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
        if (NoticeStillDue(notice, worker)) Handle(notice.Code, worker, notice.Job);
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

// From a worker's notification to an event: the hand-over into the main
// thread and the table of codes, with one column for the main connection and
// one for the other workers.
#include <utility>

#include "engine/drelm_control.h"
#include "engine/notify_codes.h"
#include "engine/server_info.h"

namespace drelm::engine {

namespace {

using TEventMember = TDrelmEvent TDrelmControlEvents::*;
using TJobEventMember = TDrelmJobEvent TDrelmControlEvents::*;
using C = TDrelmControlEvents;

struct TEventRow {
  int Code;
  TEventMember Main;   // event for the main connection, or none
  TEventMember Other;  // event for every other worker, or none
};

// The codes that raise a plain worker event (or nothing). Codes with more to
// do than that are handled in Dispatch: 1125, 1134, 1145 and 1146.
constexpr TEventRow kEventRows[] = {
    {ncConnecting, &C::OnConnecting, nullptr},
    {ncLoggedOn, &C::OnLogin, nullptr},
    {ncKeepAlive, &C::OnKeepAlive, nullptr},
    {ncDownloadBegins, nullptr, nullptr},
    {ncDownloadDone, nullptr, &C::OnEndDownload},
    {ncResponse, &C::OnResponse, &C::OnResponse},
    {ncDirListed, &C::OnDirList, nullptr},
    {ncDirChanged, &C::OnChangeDir, nullptr},
    {ncCommandSent, &C::OnSendCommand, &C::OnSendCommand},
    {ncUploadBegins, nullptr, nullptr},
    {ncUploadDone, nullptr, &C::OnEndUpload},
    {ncNeedJob, nullptr, &C::OnNeedJob},
    {ncAuthFailed, &C::OnAuthFail, nullptr},
    {ncDisconnected, &C::OnDisconnect, nullptr},
    {ncSpaceLow, nullptr, &C::OnSpaceWarn},
    {ncCustomDone, &C::OnCustomComplete, nullptr},
    {ncResumeMismatch, nullptr, &C::OnRestMismatch},
    {ncDownloadSkipped, nullptr, &C::OnDownloadSkip},
    {ncFoundFile, nullptr, &C::OnFoundFile},
    {ncExploreDone, nullptr, &C::OnEndExplore},
    {ncLocExploreDone, nullptr, &C::OnEndLocExplore},
    {ncRecDeleteDone, nullptr, &C::OnRecDelete},
    {ncViewFile, &C::OnViewFile, nullptr},
    {ncSocketError, &C::OnSocketError, nullptr},
    {ncDirChangeRefused, &C::OnNoChangeDir, &C::OnNoChangeDir},
    {ncLogonGivenUp, &C::OnNoLogin, &C::OnJobNoLogin},
    {ncAbend, &C::OnAbend, nullptr},
    {ncDirListFailed, &C::OnNoDirList, nullptr},
    {ncDiskFull, nullptr, &C::OnDiskFull},
    {ncExploreFailed, nullptr, &C::OnExploreFail},
    {ncMakeDirFailed, nullptr, &C::OnNoMkDir},
    {ncLocExploreFailed, nullptr, nullptr},
    {ncRecDeleteFailed, nullptr, &C::OnRecDeleteFailed},
};

struct TJobEventRow {
  int Code;
  TJobEventMember Other;  // none of these has an event for the main connection
};

constexpr TJobEventRow kJobEventRows[] = {
    {ncNewJob, &C::OnNewJob},  // the job the worker made, not its own
    {ncUploadFailed, &C::OnFailUpload},
    {ncDownloadFailed, &C::OnFailDownload},
};

// A handler's exception is reported and dropped: the worker goes on as if
// it had returned.
template <class TEvent, class... TArgs>
void Fire(const TDrelmControl& control, const TEvent& event, TArgs&&... args) {
  if (!event) return;
  try {
    event(std::forward<TArgs>(args)...);
  } catch (...) {
    control.ReportHandlerFailure();
  }
}

}  // namespace

namespace {

// A row of the table without an event for either kind of worker.
constexpr bool RaisesNoEvent(int code) {
  for (const TEventRow& row : kEventRows)
    if (row.Code == code) return row.Main == nullptr && row.Other == nullptr;
  return false;
}

bool IsStep(int code) { return code == ncCommandSent || code == ncResponse || code == ncStateChanged; }

}  // namespace

bool TDrelmControl::Wants(int code) const {
  // A code the table gives no event at all (the start of a transfer, for
  // one): nothing waits for it.
  if (RaisesNoEvent(code)) return false;
  return !IsStep(code) || StepEvents.load(std::memory_order_relaxed);
}

void TDrelmControl::Deliver(int code, TDrelm& worker, TFTPJob* job) {
  if (!Wants(code)) return;
  inbox_.Call([&] {
    try {
      Dispatch(code, worker, job);
    } catch (...) {
      ReportHandlerFailure();
    }
  });
}

void TDrelmControl::DeliverAll(TDrelm& worker, std::span<const TNotice> notices) {
  inbox_.Call([&] {
    for (const TNotice& notice : notices) {
      const bool due = TakeUpNotice(notice, worker);
      if (!due || !Wants(notice.Code)) continue;
      try {
        Dispatch(notice.Code, worker, notice.Job);
      } catch (...) {
        ReportHandlerFailure();
      }
    }
  });
}

void TDrelmControl::Dispatch(int code, TDrelm& worker, TFTPJob* job) {
  thread_.Check("TDrelmControl::Dispatch");
  if (stopping_ || code < ncConnecting) return;
  dispatching_.push_back(&worker);
  struct TDone {
    std::vector<const TDrelm*>& list;
    ~TDone() { list.pop_back(); }
  } done{dispatching_};
  RememberRemoteView(worker);
  const bool isMain = &worker == main_;
  switch (code) {
    case ncConnected:
      if (worker.ServerInfo->Address.empty())
        if (const auto connections = worker.Connections()) worker.ServerInfo->Address = connections->Addr;
      if (isMain) Fire(*this, OnConnect, worker);
      return;
    case ncThreadEnds:
      DispatchThreadEnd(worker);
      return;
    case ncStateChanged:
      Fire(*this, OnChange, static_cast<void*>(&worker));
      return;
    case ncLogonAttemptFailed:
      if (isMain)
        Fire(*this, OnLoginAttempt, worker);
      else if (workers_.size() > MaxThreads)
        CancelThread(&worker);  // the wake-up ends its retry wait at once
      return;
    default:
      break;
  }
  for (const TJobEventRow& row : kJobEventRows) {
    if (row.Code != code) continue;
    if (!isMain && job != nullptr) Fire(*this, this->*row.Other, worker, *job);
    return;
  }
  for (const TEventRow& row : kEventRows) {
    if (row.Code != code) continue;
    const TEventMember event = isMain ? row.Main : row.Other;
    if (event != nullptr) Fire(*this, this->*event, worker);
    return;
  }
}

void TDrelmControl::DispatchThreadEnd(TDrelm& worker) {
  if (&worker == main_) main_ = nullptr;
  RemoveThread(&worker);  // kept until its thread has ended
  Fire(*this, OnEndThread, worker);
  Fire(*this, OnChange, static_cast<void*>(&worker));
}

// ---- draining the inbox ---------------------------------------------------------------

void TDrelmControl::AttachTo(platform::TEventLoop& loop) {
  Detach();
  loop_ = &loop;
  inboxWatch_ = loop.WatchReadable(inbox_.WakeHandle(), [this] { HandleNotifications(); });
  ScheduleReaping();
}

void TDrelmControl::Detach() {
  if (loop_ == nullptr) return;
  loop_->Unwatch(inboxWatch_);
  if (reapTimer_ != 0) loop_->CancelTimer(reapTimer_);
  inboxWatch_ = 0;
  reapTimer_ = 0;
  loop_ = nullptr;
}

int TDrelmControl::HandleNotifications(int maxCount) {
  thread_.Check("TDrelmControl::HandleNotifications");
  // Bounded, so that busy workers cannot keep the loop from its timers.
  int handled = 0;
  while (handled < maxCount && inbox_.HandleOne()) ++handled;
  ReapEndedWorkers();
  ScheduleReaping();
  return handled;
}

}  // namespace drelm::engine

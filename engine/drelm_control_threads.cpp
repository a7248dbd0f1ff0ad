// The controller's workers: starting, cancelling, removing and stopping them,
// and freeing each once its thread has ended.
#include <algorithm>

#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "platform/clock.h"

namespace drelm::engine {

namespace {

// How often an attached loop looks for removed workers whose threads have ended.
constexpr std::int64_t kReapCheckMs = 20;

}  // namespace

std::unique_ptr<TDrelm> TDrelmControl::CreateWorker(TFTPServerInfo* info) {
  info->ThreadRefs.fetch_add(1);
  auto worker = std::make_unique<TDrelm>(info, this, WorkerTimings);
  worker->EditSettings().ListCommand = LISTcmd;
  worker->EditSettings().HTTPProxy = HTTPProxyServer;
  worker->EditSettings().ThreadId = ++lastThreadId_;
  worker->EditSettings().TransientRetries = TransientRetries;
  worker->EditSettings().SendAhead = true;
  if (FreeSpaceQuery) worker->EditSettings().FreeSpaceQuery = FreeSpaceQuery;
  return worker;
}

TDrelm* TDrelmControl::StartThread(TFTPServerInfo* info, const TFTPJob* firstJob) {
  thread_.Check("TDrelmControl::StartThread");
  if (info == nullptr) return nullptr;
  std::unique_ptr<TDrelm> created = CreateWorker(info);
  TDrelm* const worker = created.get();
  // The thread decides between HTTP and FTP as it begins: the job must be there first.
  if (firstJob != nullptr) worker->AssignJob(*firstJob);
  workers_.push_back(TWorkerSlot{std::move(created), {}});
  worker->Start();
  return worker;
}

void TDrelmControl::CancelThread(TDrelm* worker) {
  thread_.Check("TDrelmControl::CancelThread");
  const bool known =
      IsThread(worker) || std::any_of(reaping_.begin(), reaping_.end(),
                                      [&](const auto& removed) { return removed.get() == worker; });
  if (known) worker->Cancel();
}

void TDrelmControl::RemoveThread(TDrelm* worker) {
  thread_.Check("TDrelmControl::RemoveThread");
  const auto slot = std::find_if(workers_.begin(), workers_.end(),
                                 [&](const TWorkerSlot& s) { return s.Worker.get() == worker; });
  if (slot == workers_.end()) return;
  if (main_ == worker) main_ = nullptr;
  reaping_.push_back(std::move(slot->Worker));
  workers_.erase(slot);
  TFTPServerInfo* const info = worker->ServerInfo;
  info->ThreadRefs.fetch_sub(1);
  ReleaseServerInfo(info);
  ScheduleReaping();
}

void TDrelmControl::CancelAllThreads() {
  thread_.Check("TDrelmControl::CancelAllThreads");
  std::vector<TDrelm*> all;
  for (const auto& slot : workers_) all.push_back(slot.Worker.get());
  for (TDrelm* worker : all) {
    CancelThread(worker);
    platform::SleepMs(Pauses.AfterCancelMs);
  }
}

void TDrelmControl::WaitForWorkerEnd(TDrelm& worker) {
  // An ending worker still reports (its disconnection, its end) and waits
  // for each report to be handled: keep handling while waiting.
  const std::int64_t deadline = platform::TickCount() + Pauses.WorkerEndLimitMs;
  for (;;) {
    const bool handled = inbox_.HandleOne();
    if (worker.WaitForEnd(handled ? 0 : 5)) return;
    if (platform::TickCount() >= deadline) return;
  }
}

void TDrelmControl::StopAllThreads() {
  thread_.Check("TDrelmControl::StopAllThreads");
  stopping_ = true;  // for good: no event fires any more
  std::vector<TDrelm*> order;
  for (auto slot = workers_.rbegin(); slot != workers_.rend(); ++slot) order.push_back(slot->Worker.get());
  for (const auto& removed : reaping_) order.push_back(removed.get());
  for (TDrelm* worker : order) {
    if (worker->Ended()) continue;
    const bool waitsForUs = std::find(dispatching_.begin(), dispatching_.end(), worker) != dispatching_.end();
    if (waitsForUs) {
      // It cannot end before its handler, and so this call, has returned.
      worker->Cancel();
      continue;
    }
    try {
      worker->Cancel();
      platform::SleepMs(Pauses.AfterStopRequestMs);
      WaitForWorkerEnd(*worker);
      platform::SleepMs(Pauses.AfterWorkerEndMs);
    } catch (...) {
    }
  }
  main_ = nullptr;
  while (!workers_.empty()) RemoveThread(workers_.back().Worker.get());
  ReapEndedWorkers();
}

bool TDrelmControl::IsThread(const TDrelm* worker) const {
  return worker != nullptr && SlotOf(worker) != nullptr;
}

TDrelm* TDrelmControl::Threads(int index) const {
  return workers_.at(static_cast<std::size_t>(index)).Worker.get();
}

// ---- freeing what removed workers leave behind --------------------------------------

bool TDrelmControl::UsedByRunningWorker(const TFTPServerInfo* info) const {
  const auto uses = [&](const TDrelm* worker) { return worker->ServerInfo == info; };
  return std::any_of(workers_.begin(), workers_.end(),
                     [&](const TWorkerSlot& s) { return uses(s.Worker.get()); }) ||
         std::any_of(reaping_.begin(), reaping_.end(),
                     [&](const auto& removed) { return uses(removed.get()); });
}

void TDrelmControl::ReapEndedWorkers() {
  // An ended worker's thread has nothing left to do: its destructor joins it at once.
  std::erase_if(reaping_, [](const std::unique_ptr<TDrelm>& worker) { return worker->Ended(); });
  for (auto retired = retiredInfos_.begin(); retired != retiredInfos_.end();) {
    TFTPServerInfo* const info = retired->get();
    if (UsedByRunningWorker(info)) {
      ++retired;
      continue;
    }
    // Counted again meanwhile (a job made from a pointer kept by a handler):
    // back into the list, where ReleaseServerInfo finds it later.
    if (info->JobRefs != 0 || info->ThreadRefs != 0) serverInfos_.push_back(std::move(*retired));
    retired = retiredInfos_.erase(retired);
  }
}

void TDrelmControl::ScheduleReaping() {
  if (loop_ == nullptr || reapTimer_ != 0 || reaping_.empty()) return;
  reapTimer_ = loop_->StartTimer(kReapCheckMs, false, [this] {
    reapTimer_ = 0;
    ReapEndedWorkers();
    ScheduleReaping();
  });
}

}  // namespace drelm::engine

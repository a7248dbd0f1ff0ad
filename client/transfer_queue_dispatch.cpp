// Dispatch: starting workers for queued jobs, handing each idle worker the
// first job of its server, and taking over the jobs the workers make.
#include <algorithm>

#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"

namespace drelm::client {

using engine::TDrelm;
using engine::TFTPJob;

namespace {

// The account has as many workers as it may have.
bool AtLogOnLimit(const engine::TFTPServerInfo* info) {
  return info->MaxLogin != 0 && info->ThreadRefs >= info->MaxLogin;
}

}  // namespace

void TTransferQueue::StartWorkers() {
  thread_.Check("TTransferQueue::StartWorkers");
  if (!processing_) return;
  int room = maxThreads_ - control_.ThreadCount();
  if (room <= 0) return;
  // Accounts with rows that may still get a worker; the pass ends when none is left.
  int open = 0;
  for (const auto& [info, rows] : queuedOf_) open += info != nullptr && !AtLogOnLimit(info);
  for (std::size_t index = 0; index < rows_.size() && open > 0;) {
    engine::TFTPServerInfo* const info = rows_[index]->ServerInfo();
    if (info == nullptr || AtLogOnLimit(info)) {
      ++index;
      continue;
    }
    if (BeforeWorkerStarts) BeforeWorkerStarts(*info);
    if (rows_[index]->Flags & engine::jfHTTP) {
      // The worker decides between HTTP and FTP as its thread begins: it gets
      // the job before it runs, and the row goes.
      TDrelm* const worker = control_.StartThread(info, rows_[index].get());
      HandOut(*worker, *rows_[index]);
      RemoveQueueRow(static_cast<int>(index));
      UpdateQueueCount();
    } else {
      // The new worker asks for a job of its server once it has logged on.
      control_.StartThread(info);
      // A remote walk queues its files as it lists: the workers that will
      // fetch them log on meanwhile, instead of after its first folder.
      if (rows_[index]->Kind == engine::jkExplore)
        while (room > 1 && !AtLogOnLimit(info)) {
          control_.StartThread(info);
          --room;
        }
      ++index;
    }
    if (AtLogOnLimit(info) || !queuedOf_.contains(info)) --open;
    if (--room == 0) return;
  }
}

void TTransferQueue::WakeIdleWorkersOf(const engine::TFTPServerInfo* info) {
  thread_.Check("TTransferQueue::WakeIdleWorkersOf");
  if (!processing_ || info == nullptr) return;
  for (int index = 0; index < control_.ThreadCount(); ++index) {
    TDrelm* const worker = control_.Threads(index);
    // Only workers that asked for work before: one still logging on would
    // cut its wait between attempts short.
    if (worker == nullptr || worker == control_.MainThread() || worker->ServerInfo != info ||
        worker->Job.Kind.load(std::memory_order_acquire) != engine::jkIdle ||
        std::find(loggedOn_.begin(), loggedOn_.end(), worker) == loggedOn_.end())
      continue;
    worker->Wake();  // it asks for work (1138) at once
  }
}

void TTransferQueue::HandOut(TDrelm& worker, const TFTPJob& job) {
  FinishRunning(worker);
  running_.push_back(TRunning{&worker, job.Clone()});
  observer_->JobStarted(worker, *running_.back().Job);
}

const TFTPJob* TTransferQueue::RunningJob(const TDrelm* worker) const {
  for (const TRunning& running : running_)
    if (running.Worker == worker) return running.Job.get();
  return nullptr;
}

std::unique_ptr<TFTPJob> TTransferQueue::FinishRunning(const TDrelm& worker) {
  const auto found =
      std::find_if(running_.begin(), running_.end(), [&](const TRunning& r) { return r.Worker == &worker; });
  if (found == running_.end()) return nullptr;
  std::unique_ptr<TFTPJob> job = std::move(found->Job);
  running_.erase(found);
  return job;
}

void TTransferQueue::ReturnRunningJobs() {
  thread_.Check("TTransferQueue::ReturnRunningJobs");
  const bool wasProcessing = processing_;
  processing_ = false;
  for (auto running = running_.rbegin(); running != running_.rend(); ++running)
    InsertQueueRowAtTop(std::move(running->Job));
  running_.clear();
  processing_ = wasProcessing;
}

std::vector<const TFTPJob*> TTransferQueue::UnfinishedJobs() const {
  std::vector<const TFTPJob*> jobs;
  jobs.reserve(running_.size() + rows_.size());
  for (const TRunning& running : running_) jobs.push_back(running.Job.get());
  for (const std::unique_ptr<TFTPJob>& row : rows_) jobs.push_back(row.get());
  return jobs;
}

void TTransferQueue::DrelmControl1NeedJob(TDrelm& worker) {
  if (std::find(loggedOn_.begin(), loggedOn_.end(), &worker) == loggedOn_.end()) loggedOn_.push_back(&worker);
  // A worker asks for work only once it is idle: whatever it ran is over.
  EndRunning(worker, TJobEnd::Vanished, nullptr);
  const auto reuse = [&] {
    control_.MakeMainThread(&worker);
    observer_->MainConnectionReused(worker);
  };
  if (!processing_) {
    if (worker.Controls().ReuseWhenDone) reuse();
    return;
  }
  if (control_.ThreadCount() > maxThreads_ && !worker.Controls().ReuseWhenDone) {
    worker.Terminate();
    UpdateQueueCount();
    return;
  }
  const auto found = !queuedOf_.contains(worker.ServerInfo)
                         ? rows_.end()
                         : std::find_if(rows_.begin(), rows_.end(), [&](const std::unique_ptr<TFTPJob>& job) {
                             return job->ServerInfo() == worker.ServerInfo;
                           });
  if (found != rows_.end()) {
    // A worker that got work some other way meanwhile would ignore the job:
    // it stays queued then.
    if (worker.Job.Kind.load(std::memory_order_acquire) == engine::jkIdle) {
      worker.AssignJob(**found);
      HandOut(worker, **found);
      RemoveQueueRow(static_cast<int>(found - rows_.begin()));
    }
  } else if (worker.Controls().ReuseWhenDone) {
    reuse();
  } else if (FreeSlotsOfIdleWorkers && !rows_.empty() && control_.ThreadCount() >= maxThreads_) {
    worker.Terminate();  // none of the queued jobs is for its server
  }
  UpdateQueueCount();
}

void TTransferQueue::DrelmControl1EndThread(TDrelm& worker) {
  std::erase(loggedOn_, &worker);
  EndRunning(worker, TJobEnd::Vanished, nullptr);
  StartWorkers();
}

void TTransferQueue::DrelmControl1NewJob(TDrelm& /*worker*/, TFTPJob& job) {
  // The worker frees its object once this returns: the queue keeps a copy.
  std::unique_ptr<TFTPJob> own = job.Clone();
  const std::uint8_t kind = own->Kind;
  if (kind == engine::jkDownload || kind == engine::jkUpload) {
    // The type comes from the file's own name: a type the walk inherited
    // from its folder's name (a folder "notes.txt") must not carry over.
    own->Flags &= static_cast<std::uint8_t>(~(engine::jfAscii | engine::jfBinary));
    own->Flags |= WalkedFilesFollowTypeButtons ? TypeFlagOf(own->FileName, Switches)
                                               : TypeFlagOfName(own->FileName, Switches.ASCIIFiles);
    // A local walk makes its upload jobs with one attempt and leaves the
    // limit to the queue.
    if (kind == engine::jkUpload) own->MaxAttempts = maxAttempts_;
  }
  AppendQueueRow(std::move(own));
}

}  // namespace drelm::client

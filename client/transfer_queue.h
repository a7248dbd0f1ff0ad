#pragma once
// TTransferQueue: the window's transfer queue as a model of its own. It
// keeps the queued jobs in dispatch order and the failure list, starts
// workers through the engine controller and hands each idle worker the first
// queued job of its server, retries failed transfers at the head of the
// queue until their attempts are used up, and takes over the jobs that tree
// walks make. The main window shows it through a TQueueObserver; drelmftp-cli
// drives it without any window.
//
// Threads: main thread only. The controller's events (bound by BindEvents)
// come there while the raising worker waits, which is why the handlers may
// change the worker and its job.
//
// Ownership: a queued job belongs to its row, a failed job to its failure
// row; workers get copies. A row's removal destroys its job and then asks the
// controller to release the job's server account.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/queue_observer.h"
#include "client/transfer_flags.h"
#include "client/transfer_limits.h"
#include "language/message_ids.h"
#include "platform/thread_check.h"

namespace drelm::engine {
class TDrelm;
class TDrelmControl;
class TFTPJob;
class TFTPServerInfo;
}  // namespace drelm::engine

namespace drelm::client {

// Icons of the window's file image list, by job kind.
enum TQueueIcon : int {
  qiOther = 12,
  qiExplore = 18,
  qiDownload = 19,
  qiLocExplore = 20,
  qiUpload = 21,
  qiHTTP = 28,
  qiRecDelete = 29,
};
int QueueIconOf(const engine::TFTPJob& job);

// The failure text of a job whose worker ended it without any report.
inline constexpr const char* kVanishedJobText = "The worker ended the job without reporting its outcome";

// One row of the failure list; the row owns its job.
struct TFailureRow {
  std::unique_ptr<engine::TFTPJob> Job;
  int Icon = qiOther;
  std::string Server;    // caption: the host name (an upload shows the address)
  std::string FileName;  // RemoteDir + FileName
  std::string FileSize;  // "%.0n KB", "unknown", or empty
  std::string ErrorMsg;  // the column text
  // The worker's own error text at the time, which the column may leave out
  // (an upload that failed on the local side shows no server reply).
  std::string Reason;
};

class TTransferQueue {
 public:
  // `messages` is the message table (StrRes); it and the controller must
  // outlive the queue.
  explicit TTransferQueue(engine::TDrelmControl& control);
  TTransferQueue(engine::TDrelmControl& control, const std::vector<std::string>& messages);
  ~TTransferQueue();
  TTransferQueue(const TTransferQueue&) = delete;
  TTransferQueue& operator=(const TTransferQueue&) = delete;

  // Assigns the controller's queue events to this queue's handlers:
  // OnNeedJob, OnEndThread, OnNewJob, OnFailDownload, OnFailUpload,
  // OnJobNoLogin, OnEndDownload, OnEndUpload, and the ends of the other
  // queued kinds (OnDownloadSkip, OnRestMismatch, OnEndExplore,
  // OnEndLocExplore, OnRecDelete, OnExploreFail, OnRecDeleteFailed).
  void BindEvents();
  // Clears those events again (also done by the destructor).
  void UnbindEvents();
  void SetObserver(TQueueObserver* observer) { observer_ = observer ? observer : &silent_; }
  // Message `index` of the table (the built-in text where the table is short).
  std::string Message(language::TMessageId id) const;

  // ---- settings --------------------------------------------------------------
  // Maximum threads of the controller, the main connection included (1..16).
  int MaxThreads() const { return maxThreads_; }
  void SetMaxThreads(int value);
  // The attempt limit given to new jobs (1..50).
  int MaxAttempts() const { return maxAttempts_; }
  void SetMaxAttempts(int value);
  TTransferSwitches Switches;
  // "RemoveFailedJobs": a server that refuses every log-on takes its queued
  // jobs into the failure list.
  bool RemoveFailedJobs = false;
  // Walked files take the type of the type buttons instead of their
  // extension's when a button other than the automatic one is down.
  bool WalkedFilesFollowTypeButtons = false;
  // An idle worker that finds no job of its server while jobs of other
  // servers wait for a free slot ends at once instead of at its idle
  // time-out (drelmftp-cli has no one waiting to reuse it).
  bool FreeSlotsOfIdleWorkers = false;
  // "BytesDrelmed": bytes of completed downloads, never negative; it stops
  // at the largest 64-bit value.
  std::int64_t BytesDrelmed = 0;
  // Set while the front end is being destroyed: the failure handlers do nothing.
  bool Closing = false;

  // The processing switch; off at start. Switching it on runs StartWorkers.
  bool Processing() const { return processing_; }
  void SetProcessing(bool on);

  // ---- queue rows --------------------------------------------------------------
  int Count() const { return static_cast<int>(rows_.size()); }
  engine::TFTPJob& Job(int index) const { return *rows_.at(static_cast<std::size_t>(index)); }
  // The row takes the job; then StartWorkers and UpdateQueueCount.
  void AppendQueueRow(std::unique_ptr<engine::TFTPJob> job);
  void InsertQueueRowAtTop(std::unique_ptr<engine::TFTPJob> job);
  // Destroys the row's job and releases its server account.
  void RemoveQueueRow(int index);
  // Every row, last to first, in one batch.
  void ClearQueue();
  // The Delete key: the given rows, last to first, in one batch; then
  // UpdateQueueCount.
  void RemoveQueueRows(std::vector<int> indices);
  // Dropping the selected rows onto row `target` (reordering by dragging):
  // rows that all stood above the target come out right after it, rows that
  // all stood below it right before it, unselected and in their old order.
  void MoveQueueRows(const std::vector<int>& selected, int target);
  // "%d Items queued." to the observer.
  void UpdateQueueCount();
  // Changes of many rows (loading a queue file) told to the observer as one
  // batch, from the making of the object to its end (also by an exception).
  // Batches nest.
  class TBatch {
   public:
    explicit TBatch(TTransferQueue& queue) : observer_(*queue.observer_) { observer_.BatchBegins(); }
    ~TBatch() { observer_.BatchEnds(); }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

   private:
    TQueueObserver& observer_;
  };

  // ---- the failure list ----------------------------------------------------------
  int FailureCount() const { return static_cast<int>(failures_.size()); }
  const TFailureRow& Failure(int index) const { return failures_.at(static_cast<std::size_t>(index)); }
  // "Clear List": destroys every failed job.
  void ClearFailures();
  // "Resubmit Job": the rows, last to first, go back to the end of the queue
  // with Attempt 1.
  void ResubmitFailures(std::vector<int> indices);
  // The Delete key: the rows, last to first, destroying their jobs.
  void DeleteFailures(std::vector<int> indices);

  // ---- dispatch -----------------------------------------------------------------
  void StartWorkers();
  // Told about an account right before a worker starts for it (the desktop
  // client gives it the certificates the user trusts).
  std::function<void(engine::TFTPServerInfo& info)> BeforeWorkerStarts;
  // Wakes the logged-on transfer workers of the account that wait idle, so
  // that a job queued for them is taken at once, not at their next poll.
  void WakeIdleWorkersOf(const engine::TFTPServerInfo* info);
  // The copy of the job a worker was given and has not finished yet, or none.
  const engine::TFTPJob* RunningJob(const engine::TDrelm* worker) const;
  int RunningCount() const { return static_cast<int>(running_.size()); }
  // Nothing queued and no worker running a job of the queue.
  bool Idle() const { return rows_.empty() && running_.empty(); }
  // For an interrupted run: the jobs the workers are running go back to the
  // head of the queue (in the order they were handed out) without starting
  // anything; their workers are then no longer counted as running them.
  void ReturnRunningJobs();
  // What a run that ends now leaves undone, in the order ReturnRunningJobs
  // would leave it: the running jobs as handed out, then the queued rows.
  // Nothing moves.
  std::vector<const engine::TFTPJob*> UnfinishedJobs() const;

  // ---- the controller's events ------------------------------------------------------
  void DrelmControl1NeedJob(engine::TDrelm& worker);
  void DrelmControl1EndThread(engine::TDrelm& worker);
  void DrelmControl1NewJob(engine::TDrelm& worker, engine::TFTPJob& job);
  void DrelmControl1FailDownload(engine::TDrelm& worker, engine::TFTPJob& job);
  void DrelmControl1FailUpload(engine::TDrelm& worker, engine::TFTPJob& job);
  void DrelmControl1JobNoLogin(engine::TDrelm& worker);
  void DrelmControl1EndDownload(engine::TDrelm& worker);
  void DrelmControl1EndUpload(engine::TDrelm& worker);
  // The end of a queued job without queue policy of its own.
  void JobEndedWithoutPolicy(engine::TDrelm& worker, TJobEnd end);

 private:
  // The main thread, which made the queue: every operation and every event
  // handler runs there.
  platform::TThreadAffinity thread_;
  struct TRunning {
    engine::TDrelm* Worker;
    std::unique_ptr<engine::TFTPJob> Job;
  };

  void Log(const std::string& line) { observer_->LogLine(line); }
  void InsertRow(std::size_t index, std::unique_ptr<engine::TFTPJob> job);
  std::unique_ptr<engine::TFTPJob> TakeRow(std::size_t index);
  void DestroyJob(std::unique_ptr<engine::TFTPJob> job);
  void HandOut(engine::TDrelm& worker, const engine::TFTPJob& job);
  // Takes the worker's running job out of the list (nothing when it has none).
  std::unique_ptr<engine::TFTPJob> FinishRunning(const engine::TDrelm& worker);
  void EndRunning(engine::TDrelm& worker, TJobEnd end, const engine::TFTPJob* reported);
  void FailTransfer(engine::TDrelm& worker, engine::TFTPJob& job, bool download);
  void AddFailure(TFailureRow row);
  bool OtherLoggedOnThreadOnHost(const engine::TDrelm& worker) const;

  engine::TDrelmControl& control_;
  const std::vector<std::string>& messages_;
  TQueueObserver silent_;
  TQueueObserver* observer_ = &silent_;
  int maxThreads_ = kDefaultThreads;
  int maxAttempts_ = kDefaultAttempts;
  bool processing_ = false;
  bool bound_ = false;
  std::deque<std::unique_ptr<engine::TFTPJob>> rows_;
  // How many rows each account has: a pass stops once no account with rows
  // has room left, and a worker whose account has none is answered without
  // a scan (a queue of 100,000 rows stays responsive).
  std::unordered_map<const engine::TFTPServerInfo*, int> queuedOf_;
  std::deque<TFailureRow> failures_;
  std::vector<TRunning> running_;  // in the order the jobs were handed out
  // Workers that have logged on (they asked for work at least once).
  std::vector<const engine::TDrelm*> loggedOn_;
};

}  // namespace drelm::client

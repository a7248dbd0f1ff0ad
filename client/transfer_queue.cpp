// The queue's rows and its failure list, and the settings that bound them.
#include "client/transfer_queue.h"

#include <algorithm>
#include <functional>

#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "language/message_table.h"
#include "platform/text_format.h"

namespace drelm::client {

using engine::TFTPJob;

namespace {

// Selected row numbers, highest first and each once: rows are taken out
// from the bottom up, so the numbers still to come stay valid.
void DescendingOnce(std::vector<int>& indices) {
  // Sorting first puts duplicates side by side for std::unique: {2,5,2} becomes {5,2}.
  std::sort(indices.begin(), indices.end(), std::greater<>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

}  // namespace

// The HTTP flag is tested before the kind, so an HTTP job shows qiHTTP whatever its kind. Kinds
// without an icon of their own get qiOther.
int QueueIconOf(const TFTPJob& job) {
  if (job.Flags & engine::jfHTTP) return qiHTTP;
  switch (job.Kind.load()) {
    case engine::jkExplore:
      return qiExplore;
    case engine::jkLocExplore:
      return qiLocExplore;
    case engine::jkDownload:
      return qiDownload;
    case engine::jkUpload:
      return qiUpload;
    case engine::jkRecDelete:
      return qiRecDelete;
    default:
      return qiOther;
  }
}

TTransferQueue::TTransferQueue(engine::TDrelmControl& control)
    : TTransferQueue(control, language::DefaultMessages()) {}

TTransferQueue::TTransferQueue(engine::TDrelmControl& control, const std::vector<std::string>& messages)
    : control_(control), messages_(messages) {}

// An index past a short translated table takes the built-in text; past that as well, the result is
// empty.
std::string TTransferQueue::Message(language::TMessageId id) const {
  const std::size_t index = language::MessageIndex(id);
  if (index < messages_.size()) return messages_[index];
  const auto& defaults = language::DefaultMessages();
  return index < defaults.size() ? defaults[index] : std::string();
}

void TTransferQueue::SetMaxThreads(int value) {
  thread_.Check("TTransferQueue::SetMaxThreads");
  // Out-of-range values are clamped, not refused: 0 becomes 1 and 40 becomes 16.
  maxThreads_ = std::clamp(value, kMinThreads, kMaxThreads);
}

void TTransferQueue::SetMaxAttempts(int value) {
  thread_.Check("TTransferQueue::SetMaxAttempts");
  maxAttempts_ = std::clamp(value, kMinAttempts, kMaxAttempts);
}

void TTransferQueue::SetProcessing(bool on) {
  thread_.Check("TTransferQueue::SetProcessing");
  processing_ = on;
  // Switching off stops no running worker; it only makes StartWorkers and NeedJob hand out
  // nothing.
  if (on) StartWorkers();
}

// ---- rows --------------------------------------------------------------------------

void TTransferQueue::InsertRow(std::size_t index, std::unique_ptr<TFTPJob> job) {
  if (!job) return;
  // The per-account count lets StartWorkers and NeedJob skip accounts without rows. `index` is not
  // checked and must not exceed the row count.
  ++queuedOf_[job->ServerInfo()];
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(job));
  observer_->QueueRowInserted(static_cast<int>(index));
}

std::unique_ptr<TFTPJob> TTransferQueue::TakeRow(std::size_t index) {
  // rows_.at throws for a bad index before anything has changed.
  std::unique_ptr<TFTPJob> job = std::move(rows_.at(index));
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  // The count is erased at zero, so queuedOf_.contains means the account has at least one row.
  if (const auto counted = queuedOf_.find(job->ServerInfo());
      counted != queuedOf_.end() && --counted->second == 0)
    queuedOf_.erase(counted);
  observer_->QueueRowRemoved(static_cast<int>(index));
  return job;
}

void TTransferQueue::DestroyJob(std::unique_ptr<TFTPJob> job) {
  if (!job) return;
  // The account is read before the reset, while the job still exists. A job without an account
  // releases nothing.
  engine::TFTPServerInfo* const info = job->ServerInfo();
  job.reset();
  if (info != nullptr) control_.ReleaseServerInfo(info);
}

void TTransferQueue::AppendQueueRow(std::unique_ptr<TFTPJob> job) {
  thread_.Check("TTransferQueue::AppendQueueRow");
  if (!job) return;
  // Taken before the move empties `job`; WakeIdleWorkersOf only compares it with each worker's
  // account.
  const engine::TFTPServerInfo* const info = job->ServerInfo();
  InsertRow(rows_.size(), std::move(job));
  // New workers may start first, then idle logged-on workers of the account are woken; both do
  // nothing while processing is off.
  StartWorkers();
  WakeIdleWorkersOf(info);
  UpdateQueueCount();
}

void TTransferQueue::InsertQueueRowAtTop(std::unique_ptr<TFTPJob> job) {
  thread_.Check("TTransferQueue::InsertQueueRowAtTop");
  if (!job) return;
  const engine::TFTPServerInfo* const info = job->ServerInfo();
  InsertRow(0, std::move(job));
  StartWorkers();
  WakeIdleWorkersOf(info);
  UpdateQueueCount();
}

void TTransferQueue::RemoveQueueRow(int index) {
  thread_.Check("TTransferQueue::RemoveQueueRow");
  // Unlike TakeRow, a bad index is ignored here.
  if (index < 0 || index >= Count()) return;
  DestroyJob(TakeRow(static_cast<std::size_t>(index)));
}

void TTransferQueue::ClearQueue() {
  thread_.Check("TTransferQueue::ClearQueue");
  observer_->BatchBegins();
  for (int index = Count() - 1; index >= 0; --index) RemoveQueueRow(index);
  observer_->BatchEnds();
}

void TTransferQueue::RemoveQueueRows(std::vector<int> indices) {
  thread_.Check("TTransferQueue::RemoveQueueRows");
  DescendingOnce(indices);
  observer_->BatchBegins();
  // Removing {1,3} as 3 then 1 takes the two rows that were selected; indices that are past the
  // end by then are skipped.
  for (int index : indices) RemoveQueueRow(index);
  observer_->BatchEnds();
  UpdateQueueCount();
}

void TTransferQueue::MoveQueueRows(const std::vector<int>& selected, int target) {
  thread_.Check("TTransferQueue::MoveQueueRows");
  // A target outside the rows leaves everything in place.
  if (target < 0 || target >= Count()) return;
  // Each selected row, met from the top, is copied to the drop place and
  // taken out where it stood; the drop place moves on only for rows that
  // stood below the target. Indices are not adjusted for the rows taken
  // out above them, as the list's own drop does it.
  std::vector<const TFTPJob*> marked;
  // Rows are marked by job pointer because their indices shift as rows are taken out and put back.
  // Bad indices are dropped.
  for (int index : selected)
    if (index >= 0 && index < Count()) marked.push_back(rows_[static_cast<std::size_t>(index)].get());
  const auto isMarked = [&](const TFTPJob* job) {
    return std::find(marked.begin(), marked.end(), job) != marked.end();
  };
  observer_->BatchBegins();
  std::size_t place = static_cast<std::size_t>(target);
  const std::size_t t = place;
  // `i` stays put after a move: a new row now stands at `i`, and the moved row is no longer
  // marked.
  for (std::size_t i = 0; i < rows_.size();) {
    TFTPJob* const row = rows_[i].get();
    if (!isMarked(row)) {
      ++i;
      continue;
    }
    std::unique_ptr<TFTPJob> job = TakeRow(i);
    std::erase(marked, row);  // the copy that arrives is unselected
    // Rows A B C D E, A selected, target 2: A is taken (B C D E), t >= 0 gives place + 1 = 3,
    // lowered to 2, so the result is B C A D E.
    std::size_t insertAt = t >= i ? place + 1 : place;
    // Taking the row out first moves the later places up by one.
    if (insertAt > i) --insertAt;
    // The insert place is clamped to the end of the rows.
    InsertRow(std::min(insertAt, rows_.size()), std::move(job));
    // For rows from below, each lands after the one before: rows A B C D E, {3,4} selected, target
    // 1 gives A D E B C.
    if (t < i) ++place;
  }
  observer_->BatchEnds();
}

void TTransferQueue::UpdateQueueCount() {
  // The count goes to the observer both inside the ItemsQueued text and as a number.
  observer_->QueueCountChanged(platform::FormatText(Message(language::TMessageId::ItemsQueued), {Count()}),
                               Count());
}

// ---- failures -----------------------------------------------------------------------

void TTransferQueue::AddFailure(TFailureRow row) {
  failures_.push_back(std::move(row));
  // The observer gets the index of the new last row.
  observer_->FailureRowAdded(FailureCount() - 1);
}

void TTransferQueue::ClearFailures() {
  thread_.Check("TTransferQueue::ClearFailures");
  observer_->BatchBegins();
  while (!failures_.empty()) {
    std::unique_ptr<TFTPJob> job = std::move(failures_.back().Job);
    failures_.pop_back();
    // After pop_back, FailureCount() is the removed row's index. The observer hears of it before
    // DestroyJob releases the account.
    observer_->FailureRowRemoved(FailureCount());
    DestroyJob(std::move(job));
  }
  observer_->BatchEnds();
}

void TTransferQueue::ResubmitFailures(std::vector<int> indices) {
  thread_.Check("TTransferQueue::ResubmitFailures");
  DescendingOnce(indices);
  for (int index : indices) {
    // Stale or repeated indices are skipped; the descending order keeps the rest valid.
    if (index < 0 || index >= FailureCount()) continue;
    const auto at = failures_.begin() + index;
    std::unique_ptr<TFTPJob> job = std::move(at->Job);
    failures_.erase(at);
    observer_->FailureRowRemoved(index);
    job->Attempt = 1;
    // Highest index first, so failures 0 and 1 are queued as 1 then 0. Each append may start
    // workers and refreshes the count, with no batch around them.
    AppendQueueRow(std::move(job));
  }
}

void TTransferQueue::DeleteFailures(std::vector<int> indices) {
  thread_.Check("TTransferQueue::DeleteFailures");
  DescendingOnce(indices);
  observer_->BatchBegins();
  for (int index : indices) {
    if (index < 0 || index >= FailureCount()) continue;
    const auto at = failures_.begin() + index;
    std::unique_ptr<TFTPJob> job = std::move(at->Job);
    failures_.erase(at);
    observer_->FailureRowRemoved(index);
    // The observer has been told of the removal before the job is destroyed and its account
    // released.
    DestroyJob(std::move(job));
  }
  observer_->BatchEnds();
}

}  // namespace drelm::client

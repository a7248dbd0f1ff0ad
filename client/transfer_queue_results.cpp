// What the queue does with the outcome of a job: completed transfers, the
// retry policy for failed ones, servers that refuse every log-on, and jobs
// that ended without a report.
#include <algorithm>
#include <cstdint>

#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/text_format.h"

namespace drelm::client {

using engine::TDrelm;
using engine::TFTPJob;
using language::TMessageId;
using platform::FormatText;

namespace {

// The most of a server's reply an upload's failure row shows.
constexpr std::size_t kReplyTextLimit = 512;

}  // namespace

// ---- jobs that end ---------------------------------------------------------------

void TTransferQueue::EndRunning(TDrelm& worker, TJobEnd end, const TFTPJob* reported) {
  std::unique_ptr<TFTPJob> job = FinishRunning(worker);
  if (!job) return;
  if (reported != nullptr) {
    // The worker's report knows more: the size it found, the attempt raised.
    job->Size = reported->Size;
    job->Attempt = reported->Attempt;
  }
  observer_->JobEnded(worker, *job, end);
  if (end != TJobEnd::Vanished) return;
  TFailureRow row;
  row.Icon = QueueIconOf(*job);
  row.Server = job->ServerInfo() ? job->ServerInfo()->Hostname : std::string();
  row.FileName = job->RemoteDir + job->FileName;
  row.Reason = kVanishedJobText;
  row.ErrorMsg = kVanishedJobText;
  row.Job = std::move(job);
  AddFailure(std::move(row));
}

void TTransferQueue::JobEndedWithoutPolicy(TDrelm& worker, TJobEnd end) {
  EndRunning(worker, end, &worker.Job);
}

void TTransferQueue::DrelmControl1EndDownload(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  // The size comes from the server and may be any 64-bit number: the count
  // stops at the largest value instead of wrapping round.
  const std::int64_t size = std::max<std::int64_t>(0, job.Size);
  BytesDrelmed = BytesDrelmed > INT64_MAX - size ? INT64_MAX : std::max<std::int64_t>(0, BytesDrelmed + size);
  std::string prefix = worker.Progress().Resumed ? Message(TMessageId::ResumedPrefix) : std::string();
  if (job.Flags & engine::jfHTTP) prefix += "HTTP ";
  Log(FormatText(Message(TMessageId::DownloadComplete),
                 {prefix, worker.ServerInfo->Hostname, job.RemoteDir + job.FileName}));
  EndRunning(worker, TJobEnd::DownloadDone, &job);
}

void TTransferQueue::DrelmControl1EndUpload(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  Log(FormatText(Message(TMessageId::UploadComplete),
                 {worker.ServerInfo->Hostname, job.RemoteDir + job.FileName}));
  EndRunning(worker, TJobEnd::UploadDone, &job);
}

// ---- the retry policy -----------------------------------------------------------------

void TTransferQueue::DrelmControl1FailDownload(TDrelm& worker, TFTPJob& job) {
  if (Closing) return;
  FailTransfer(worker, job, true);
}

void TTransferQueue::DrelmControl1FailUpload(TDrelm& worker, TFTPJob& job) {
  if (Closing) return;
  FailTransfer(worker, job, false);
}

void TTransferQueue::FailTransfer(TDrelm& worker, TFTPJob& job, bool download) {
  const engine::TFTPServerInfo& info = *worker.ServerInfo;
  const std::string path = job.RemoteDir + job.FileName;
  Log(FormatText(Message(download ? TMessageId::DownloadFailed : TMessageId::UploadFailed),
                 {info.Address, path, worker.Report().ErrorMessage}));
  // Whether another try is due is decided before the failure is counted:
  // the counter may come from a file or another program and stops at its
  // largest value instead of wrapping round.
  const bool attemptsLeft = job.Attempt < job.MaxAttempts;
  if (job.Attempt < INT32_MAX) job.Attempt += 1;
  EndRunning(worker, download ? TJobEnd::DownloadFailed : TJobEnd::UploadFailed, &job);
  std::unique_ptr<TFTPJob> copy = job.Clone();
  copy->Kind = download ? engine::jkDownload : engine::jkUpload;
  if (attemptsLeft && !worker.Controls().Cancelled) {
    InsertQueueRowAtTop(std::move(copy));
    return;
  }
  TFailureRow row;
  row.Icon = download ? qiDownload : qiUpload;
  row.Server = download ? info.Hostname : info.Address;
  row.FileName = path;
  row.FileSize = job.Size == 0
                     ? Message(download ? TMessageId::DownloadSizeUnknown : TMessageId::UploadSizeUnknown)
                     : FormatText("%.0n KB", {static_cast<double>(job.Size) / 1024.0});
  if (download) {
    row.ErrorMsg = worker.Report().ErrorMessage;
  } else if (!worker.Report().LastResponse.empty() &&
             static_cast<unsigned char>(worker.Report().LastResponse[0]) >= '4') {
    row.ErrorMsg = worker.Report().LastResponse.size() > 4
                       ? worker.Report().LastResponse.substr(4, kReplyTextLimit)
                       : std::string();
  }
  row.Reason = worker.Report().ErrorMessage;
  row.Job = std::move(copy);
  AddFailure(std::move(row));
}

// ---- a server that refuses every log-on ---------------------------------------------------

bool TTransferQueue::OtherLoggedOnThreadOnHost(const TDrelm& worker) const {
  for (int index = 0; index < control_.ThreadCount(); ++index) {
    const TDrelm* other = control_.Threads(index);
    if (other == &worker || other->ServerInfo->Hostname != worker.ServerInfo->Hostname) continue;
    // Another worker that is itself still trying to log on says nothing
    // about the server, and would keep the jobs queued for ever: each
    // worker that gives up makes room for a new one that tries again.
    if (std::find(loggedOn_.begin(), loggedOn_.end(), other) != loggedOn_.end() ||
        other == control_.MainThread())
      return true;
  }
  return false;
}

void TTransferQueue::DrelmControl1JobNoLogin(TDrelm& worker) {
  const engine::TFTPServerInfo& info = *worker.ServerInfo;
  Log(FormatText(Message(TMessageId::ThreadLoginsFailed), {info.Hostname}));
  if (RemoveFailedJobs) {
    if (OtherLoggedOnThreadOnHost(worker)) return;
    Log(FormatText(Message(TMessageId::RemovingJobs), {info.Hostname}));
    for (int index = Count() - 1; index >= 0; --index) {
      const engine::TFTPServerInfo* jobInfo = rows_[static_cast<std::size_t>(index)]->ServerInfo();
      if (jobInfo == nullptr) continue;
      // An empty address (a server never reached) names no server: it must
      // not take along the jobs of every other unreached server. Another
      // port of the same host is another server.
      const bool sameServer =
          jobInfo == &info || (!jobInfo->Address.empty() && jobInfo->Port == info.Port &&
                               (jobInfo->Address == info.Address || jobInfo->Address == info.Hostname));
      if (!sameServer || jobInfo->Username != info.Username) continue;
      // The failure row takes the job over, with its count on the account.
      TFailureRow row;
      row.Job = TakeRow(static_cast<std::size_t>(index));
      row.Icon = QueueIconOf(*row.Job);
      row.Server = jobInfo->Hostname;
      row.FileName = row.Job->RemoteDir + row.Job->FileName;
      row.Reason = worker.Report().ErrorMessage;
      AddFailure(std::move(row));
    }
  }
  UpdateQueueCount();
}

}  // namespace drelm::client

#include "cli/transfer_run.h"

#include <cinttypes>

#include "cli/count_text.h"
#include "cli/main_connection.h"
#include "cli/run_summary.h"
#include "cli/signal_watch.h"
#include "client/queue_file.h"
#include "engine/date_time.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/clock.h"
#include "platform/text_format.h"

namespace drelm::cli {

using client::TJobEnd;
using engine::TDrelm;
using engine::TFTPJob;

namespace {

// How often the run looks whether the queue is done (besides at each job's
// end), and redraws progress.
constexpr std::int64_t kIdleCheckMs = 50;
constexpr std::int64_t kProgressMs = 250;
// Workers measure speed and time left this often for the progress lines.
constexpr std::int64_t kWorkerProgressMs = 500;

std::string PathOf(const TFTPJob& job) { return job.RemoteDir + job.FileName; }

std::string Where(const TFTPJob& job) {
  const engine::TFTPServerInfo* info = job.ServerInfo();
  const std::string host = info ? info->Hostname : std::string();
  return host + ":" + PathOf(job);
}

}  // namespace

TTransferRun::TTransferRun(const TCliOptions& options, std::FILE* err, bool terminal)
    : options_(options), printer_(err, terminal && !options.Quiet) {
  control_.HTTPProxyServer = options.HttpProxy;
  control_.WorkerTimings.ProgressMs = kWorkerProgressMs;
  queue_.SetObserver(this);
  queue_.BindEvents();
  queue_.SetMaxThreads(options.Threads);
  queue_.SetMaxAttempts(options.Attempts);
  queue_.Switches.NoResume = options.NoResume;
  queue_.Switches.Type = options.Type;
  queue_.WalkedFilesFollowTypeButtons = true;
  // Nobody is there to answer a server that refuses every log-on: its jobs fail.
  queue_.RemoveFailedJobs = true;
  queue_.FreeSlotsOfIdleWorkers = true;
  // The pauses around each worker's stop only make the window's shutdown
  // gentler; a finished run waits for its workers to end and nothing more.
  control_.Pauses.AfterStopRequestMs = 0;
  control_.Pauses.AfterWorkerEndMs = 0;
  // Without progress lines and without the session log nobody looks at a
  // worker's single steps: they need not wait for the main thread.
  control_.StepEvents = printer_.Live() || options.Verbose;
  BindSessionLog();
}

TTransferRun::~TTransferRun() { queue_.SetObserver(nullptr); }

void TTransferRun::NoteProblem(const std::string& text) { problems_.push_back(text); }

void TTransferRun::BindSessionLog() {
  // A worker that gave up because of the server's certificate: the queue
  // fails its jobs; the run tells once what the user can do about it.
  control_.OnJobNoLogin = [this, queueHandler = control_.OnJobNoLogin](TDrelm& worker) {
    const std::string advice = CertificateAdvice(worker.Report());
    if (!advice.empty() && certificateAdvice_.find(advice) == std::string::npos) certificateAdvice_ += advice;
    if (queueHandler) queueHandler(worker);
  };
  // Replies also tell the size a worker found for its file.
  control_.OnResponse = [this](TDrelm& worker) {
    sizes_[&worker] = worker.Job.Size;
    if (options_.Verbose) printer_.Print("< " + worker.Report().LastResponse);
  };
  if (!options_.Verbose) return;
  control_.OnSendCommand = [this](TDrelm& worker) { printer_.Print("> " + worker.Report().LastCommand); };
  control_.OnSocketError = [this](TDrelm& worker) {
    printer_.Print(platform::FormatText(queue_.Message(language::TMessageId::SocketError),
                                        {worker.Report().ErrorMessage}));
  };
}

void TTransferRun::LogLine(const std::string& line) {
  if (options_.Verbose) printer_.Print(line);
}

void TTransferRun::JobStarted(TDrelm& worker, const TFTPJob& job) {
  if (options_.Limit > 0) worker.SetSpeedLimit(options_.Limit);
  sizes_[&worker] = job.Size;
}

void TTransferRun::JobEnded(TDrelm& worker, const TFTPJob& job, TJobEnd end) {
  sizes_.erase(&worker);
  // The queue finishes its bookkeeping of this end after the call: look
  // whether it is done once that has happened, without waiting for the timer.
  // While rows wait, this end cannot be the last.
  if (queue_.Count() == 0)
    loop_.Post([this] {
      if (queue_.Idle()) loop_.Quit();
    });
  switch (end) {
    case TJobEnd::DownloadDone:
      // A file fetched without asking its size counts what arrived.
      ++files_;
      bytes_ += job.Size > 0 ? job.Size : worker.Progress().BytesReceived.load();
      break;
    case TJobEnd::UploadDone:
      ++files_;
      bytes_ += job.Size;
      break;
    case TJobEnd::DownloadSkipped:
      ++files_;
      ++skipped_;
      break;
    case TJobEnd::ExploreFailed:
    case TJobEnd::RecDeleteFailed:
      problems_.push_back(Where(job) + ": " +
                          (worker.Report().ErrorMessage.empty() ? "failed" : worker.Report().ErrorMessage));
      break;
    default:
      break;
  }
  if (!options_.Verbose) return;
  if (end == TJobEnd::ExploreDone)
    printer_.Print("~ Finished exploring " + Where(job));
  else if (end == TJobEnd::RecDeleteDone)
    printer_.Print("~ Deleted " + Where(job));
  else if (end == TJobEnd::DownloadSkipped)
    printer_.Print("~ Download skipped for " + Where(job) + " (identical file size)");
}

void TTransferRun::ShowProgress() {
  std::vector<TWorkerProgress> lines;
  for (int index = 0; index < control_.ThreadCount(); ++index) {
    TDrelm* worker = control_.Threads(index);
    const TFTPJob* job = queue_.RunningJob(worker);
    if (job == nullptr) continue;
    TWorkerProgress line;
    line.Name = job->FileName;
    const std::uint8_t kind = job->Kind;
    line.Transfer = kind == engine::jkDownload || kind == engine::jkUpload;
    // The size the transfer runs with, once it has begun (a SIZE sent in the
    // transfer's own write is only known then); before, what replies told.
    const std::int64_t transferSize = worker->Progress().TransferSize.load();
    const auto known = sizes_.find(worker);
    line.Total = transferSize > 0                             ? transferSize
                 : known != sizes_.end() && known->second > 0 ? known->second
                                                              : job->Size;
    line.Done = kind == engine::jkUpload ? worker->Progress().BytesSent.load()
                                         : worker->Progress().BytesReceived.load();
    line.Speed = worker->Progress().Speed;
    line.SecondsLeft = worker->Progress().TimeLeft;
    lines.push_back(line);
  }
  printer_.Show(lines);
}

int TTransferRun::Run(TSignalWatch& signals) {
  startTick_ = platform::TickCount();
  const platform::TLoopId signalWatch = loop_.WatchReadable(signals.Handle(), [&] {
    signals.Take();
    interrupted_ = true;
    loop_.Quit();
  });
  const platform::TLoopId idleCheck = loop_.StartTimer(kIdleCheckMs, true, [this] {
    if (queue_.Idle()) loop_.Quit();
  });
  platform::TLoopId progress = 0;
  if (printer_.Live()) progress = loop_.StartTimer(kProgressMs, true, [this] { ShowProgress(); });

  queue_.SetProcessing(true);
  if (!queue_.Idle()) loop_.Run();

  loop_.Unwatch(signalWatch);
  loop_.CancelTimer(idleCheck);
  if (progress != 0) loop_.CancelTimer(progress);
  printer_.Clear();
  return interrupted_ ? Interrupt() : Finish();
}

int TTransferRun::Interrupt() {
  queue_.Closing = true;
  queue_.SetProcessing(false);
  const int running = queue_.RunningCount();
  queue_.ReturnRunningJobs();
  // An upload that was cut off left a partial remote copy newer than the
  // local file: so dated, the next run appends to it instead of sending
  // the whole file again.
  for (int index = 0; index < running; ++index)
    if (queue_.Job(index).Kind == engine::jkUpload) queue_.Job(index).Date = engine::Now();
  control_.StopAllThreads();
  try {
    client::SaveQueueFile(options_.SaveQueue, control_, queue_);
    printer_.Print("drelmftp-cli: interrupted; " +
                   CountText(queue_.Count(), "unfinished job", "unfinished jobs") + " saved to " +
                   options_.SaveQueue + " (continue with: drelmftp-cli run " + options_.SaveQueue + ")");
  } catch (const std::exception& error) {
    printer_.Print("drelmftp-cli: interrupted; the unfinished jobs could not be saved: " +
                   std::string(error.what()));
  }
  return kExitInterrupted;
}

std::string TTransferRun::Elapsed() const {
  const double seconds = static_cast<double>(platform::TickCount() - startTick_) / 1000.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

int TTransferRun::Finish() {
  control_.StopAllThreads();
  const int failures = queue_.FailureCount() + static_cast<int>(problems_.size());
  for (int index = 0; index < queue_.FailureCount(); ++index) {
    const client::TFailureRow& row = queue_.Failure(index);
    const std::string& error = row.ErrorMsg.empty() ? row.Reason : row.ErrorMsg;
    printer_.Print("failed: " + row.Server + ":" + row.FileName + ": " + (error.empty() ? "failed" : error));
  }
  for (const std::string& problem : problems_) printer_.Print("failed: " + problem);
  if (!certificateAdvice_.empty())
    printer_.Print(certificateAdvice_.substr(1));  // without its leading line end
  if (!options_.Quiet) printer_.Print(SummaryLine({files_, skipped_, bytes_, failures}, Elapsed()));
  return failures > 0 ? kExitFailures : kExitSuccess;
}

}  // namespace drelm::cli

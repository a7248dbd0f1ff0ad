#pragma once
// One run of drelmftp-cli over the engine and the transfer queue: the jobs
// of a command (or of a queue file) are queued, processing is switched on,
// and the headless event loop runs until the queue is idle or a stop signal
// comes. Main thread.
//
// At the end: a summary (files, bytes, failures, elapsed) and each failure
// with its error text. On SIGINT or SIGTERM the workers are stopped, the jobs
// they were running go back to the head of the queue and every unfinished
// job is written to the options' queue file, for "drelmftp-cli run".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/progress_printer.h"
#include "client/queue_observer.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "platform/headless_event_loop.h"

namespace drelm::cli {

class TSignalWatch;

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailures = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

class TTransferRun final : private client::TQueueObserver {
 public:
  TTransferRun(const TCliOptions& options, std::FILE* err, bool terminal);
  ~TTransferRun() override;

  engine::TDrelmControl& Control() { return control_; }
  client::TTransferQueue& Queue() { return queue_; }
  // A problem found before the run (a damaged queue file) that makes its
  // exit status 1 even when every job succeeds.
  void NoteProblem(const std::string& text);

  // Runs the queue; returns the exit status.
  int Run(TSignalWatch& signals);

 private:
  // client::TQueueObserver
  void LogLine(const std::string& line) override;
  void JobStarted(engine::TDrelm& worker, const engine::TFTPJob& job) override;
  void JobEnded(engine::TDrelm& worker, const engine::TFTPJob& job, client::TJobEnd end) override;

  void BindSessionLog();
  void ShowProgress();
  int Interrupt();
  int Finish();
  std::string Elapsed() const;

  const TCliOptions& options_;
  TProgressPrinter printer_;
  // Declared in this order so that the queue goes before the controller,
  // and the controller before the loop it is attached to.
  platform::THeadlessEventLoop loop_;
  engine::TDrelmControl control_{loop_};
  client::TTransferQueue queue_{control_};

  std::int64_t startTick_ = 0;
  bool interrupted_ = false;
  // What the summary counts.
  int files_ = 0;
  int skipped_ = 0;
  std::int64_t bytes_ = 0;
  std::vector<std::string> problems_;  // failures outside the failure list
  std::string certificateAdvice_;      // what to do about refused certificates (CertificateAdvice)
  // Sizes the workers found out (SIZE replies), read while they wait.
  std::map<const engine::TDrelm*, std::int64_t> sizes_;
};

}  // namespace drelm::cli

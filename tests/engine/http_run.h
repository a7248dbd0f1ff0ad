#pragma once
// Runs one HTTP job (a download with the HTTP flag) on a worker to its end
// and keeps what the worker reported at its final notification.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/notify_codes.h"
#include "engine/worker.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

// The job and the worker as the final notification (1129 or 1233) showed them.
struct THttpOutcome {
  int Code = 0;  // 0: the worker ended without one
  std::string RemoteDir;
  std::string FileName;
  std::uint8_t Flags = 0;
  std::int64_t Size = 0;
  engine::TDateTime Date = 0;
  std::int64_t BytesReceived = 0;
  bool Resumed = false;
  bool RestSupported = false;
  std::string ErrorMessage;
};

class THttpRun {
 public:
  // A job for host:port (the account) fetching remoteDir + fileName into a
  // fresh temporary folder.
  THttpRun(const std::string& host, std::uint16_t port, const std::string& remoteDir,
           const std::string& fileName, std::uint8_t extraFlags = 0)
      : h(host, port) {
    Job.Kind = engine::jkDownload;
    Job.Flags = static_cast<std::uint8_t>(engine::jfHTTP | extraFlags);
    Job.LocalDir = Folder.Path().string() + "/";
    Job.RemoteDir = remoteDir;
    Job.FileName = fileName;
    Job.SetServerInfo(&h.Info);
  }

  TTempFolder Folder{"drelm-http"};
  TWorkerHarness h;
  engine::TFTPJob Job;
  std::string Proxy;  // the worker's HTTPProxy
  THttpOutcome Outcome;

  std::filesystem::path Local(const std::string& name) const { return Folder / name; }

  // Gives the job before the worker starts (as the controller does) and
  // handles notifications until the worker has ended.
  void Run(std::int64_t timeoutMs = 10000) {
    Start();
    ASSERT_TRUE(h.RunUntilEnded(timeoutMs)) << "the worker did not end";
  }

  // The same without waiting.
  void Start() {
    auto previous = h.BeforeStart;
    h.BeforeStart = [this, previous](engine::TDrelm& worker) {
      if (previous) previous(worker);
      worker.EditSettings().HTTPProxy = Proxy;
      worker.AssignJob(Job);
    };
    auto react = h.React;
    h.React = [this, react](int code, engine::TDrelm& worker, engine::TFTPJob* job) {
      if (code == engine::ncDownloadDone || code == engine::ncDownloadFailed) {
        Outcome.Code = code;
        Outcome.RemoteDir = job->RemoteDir;
        Outcome.FileName = job->FileName;
        Outcome.Flags = job->Flags;
        Outcome.Size = job->Size;
        Outcome.Date = job->Date;
        Outcome.BytesReceived = worker.Progress().BytesReceived;
        Outcome.Resumed = worker.Progress().Resumed;
        Outcome.RestSupported = worker.Report().RestSupported;
        Outcome.ErrorMessage = worker.Report().ErrorMessage;
      }
      if (react) react(code, worker, job);
    };
    h.Start();
  }
};

}  // namespace drelm::testing

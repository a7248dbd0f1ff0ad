/*
 * Gives tests a transfer queue run by a controller harness's event loop, with a TQueueRecord as
 * the queue's observer turning each notification into strings, counters or end records that tests
 * compare. The members are built in declaration order, so H exists before Queue is bound to
 * H.Control, and Control is only a reference into H. The constructor sets the record as observer
 * before BindEvents, so notifications raised from then on are captured. Jobs are built apart from
 * the queue with Job and added by the test, and RunUntil and RunUntilIdle pump the harness's loop.
 */
#pragma once
// A transfer queue over a controller on a headless event loop, with what
// the queue tells its observer recorded. The test's thread is the main
// thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/queue_observer.h"
#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "tests/engine/drelm_control_harness.h"

namespace drelm::testing {

// Every override only records: row and failure changes become "+index" or "-index" strings, log
// lines are kept as they are, and started and ended jobs are kept as their remote path.
struct TQueueRecord : client::TQueueObserver {
  struct TEnd {
    std::string Path;  // RemoteDir + FileName
    client::TJobEnd End;
    std::int32_t Attempt;
  };
  std::vector<std::string> Log;
  std::vector<std::string> RowChanges;  // "+index", "-index", "[" and "]" for batches
  std::vector<std::string> FailureChanges;
  std::string CountText;
  int CountUpdates = 0;
  std::vector<TEnd> Ends;
  std::vector<std::string> Started;
  int Reused = 0;

  void QueueRowInserted(int index) override { RowChanges.push_back("+" + std::to_string(index)); }
  void QueueRowRemoved(int index) override { RowChanges.push_back("-" + std::to_string(index)); }
  void BatchBegins() override { RowChanges.push_back("["); }
  void BatchEnds() override { RowChanges.push_back("]"); }
  // Only the latest count text is kept, with the number of updates; the second argument is
  // ignored.
  void QueueCountChanged(const std::string& text, int) override {
    CountText = text;
    ++CountUpdates;
  }
  void FailureRowAdded(int index) override { FailureChanges.push_back("+" + std::to_string(index)); }
  void FailureRowRemoved(int index) override { FailureChanges.push_back("-" + std::to_string(index)); }
  void LogLine(const std::string& line) override { Log.push_back(line); }
  void JobStarted(engine::TDrelm&, const engine::TFTPJob& job) override {
    Started.push_back(job.RemoteDir + job.FileName);
  }
  void JobEnded(engine::TDrelm&, const engine::TFTPJob& job, client::TJobEnd end) override {
    // Attempt is read from the job when it ends, so it shows the attempt that ended.
    Ends.push_back({job.RemoteDir + job.FileName, end, job.Attempt});
  }
  void MainConnectionReused(engine::TDrelm&) override { ++Reused; }
};

class TQueueHarness {
 public:
  TQueueHarness() {
    Queue.SetObserver(&Seen);
    Queue.BindEvents();
  }

  TControlHarness H;
  engine::TDrelmControl& Control = H.Control;
  TQueueRecord Seen;
  client::TTransferQueue Queue{H.Control};

  // An account for a server on 127.0.0.1 with passive data connections.
  engine::TFTPServerInfo* Account(std::uint16_t port, const std::string& user = "anonymous") {
    engine::TFTPServerInfo* info = H.AddAccount(port, user);
    info->UseProxy = true;
    info->Mode = engine::pmPASV;
    return info;
  }

  // The remote path is split at its last slash, for example "/d/one" gives RemoteDir "/d/" and
  // FileName "one", and "f.bin" gives "" and "f.bin"; Attempt is left as the job sets it.
  static std::unique_ptr<engine::TFTPJob> Job(engine::TFTPServerInfo* info, std::uint8_t kind,
                                              const std::string& remotePath, const std::string& localDir = "",
                                              std::int32_t maxAttempts = 1) {
    auto job = std::make_unique<engine::TFTPJob>();
    job->SetServerInfo(info);
    job->Kind = kind;
    const std::size_t slash = remotePath.rfind('/');
    job->RemoteDir = slash == std::string::npos ? "" : remotePath.substr(0, slash + 1);
    job->FileName = slash == std::string::npos ? remotePath : remotePath.substr(slash + 1);
    job->LocalDir = localDir;
    job->MaxAttempts = maxAttempts;
    return job;
  }

  bool RunUntil(const std::function<bool()>& condition, std::int64_t timeoutMs = 10000) {
    return H.RunUntil(condition, timeoutMs);
  }
  bool RunUntilIdle(std::int64_t timeoutMs = 10000) {
    // Returns false when the queue is still not idle after timeoutMs.
    return RunUntil([&] { return Queue.Idle(); }, timeoutMs);
  }

  // Paths come in queue order, each as RemoteDir followed by FileName.
  std::vector<std::string> QueuedPaths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < Queue.Count(); ++i) paths.push_back(Queue.Job(i).RemoteDir + Queue.Job(i).FileName);
    return paths;
  }
};

}  // namespace drelm::testing

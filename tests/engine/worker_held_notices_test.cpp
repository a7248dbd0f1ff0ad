// Notifications that go over together: the end of a transfer with the
// worker's next request for work, and the jobs of a walk a folder at a time,
// against the in-memory tree of the scripted server. The owner here runs its
// handlers in the worker's own thread and records which notifications came
// in one hand-over; from there it also sees the thread's scheduling mark.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/job_kinds.h"
#include "engine/notify_codes.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_owner.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

bool IsStep(int code) {
  return code == ncCommandSent || code == ncResponse || code == ncStateChanged || code == ncDownloadBegins ||
         code == ncUploadBegins;
}

// An owner that takes no single steps (as the controller without step
// events), hands out queued jobs on 1138 and records each hand-over as the
// list of codes it carried.
class TBatchRecordingOwner final : public TDrelmOwner {
 public:
  // Runs for every notification handled, in the worker's thread.
  std::function<void(int code, TDrelm& worker)> React;

  void Queue(std::unique_ptr<TFTPJob> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  void Deliver(int code, TDrelm& worker, TFTPJob* job) override {
    const TNotice notice{code, job};
    DeliverAll(worker, std::span<const TNotice>(&notice, 1));
  }
  void DeliverAll(TDrelm& worker, std::span<const TNotice> notices) override {
    std::vector<int> batch;
    for (const TNotice& notice : notices) {
      if (!TakeUpNotice(notice, worker)) continue;
      batch.push_back(notice.Code);
      Handle(notice.Code, worker, notice.Job);
    }
    std::lock_guard lock(mutex_);
    if (!batch.empty()) batches_.push_back(std::move(batch));
    if (notices.back().Code == ncThreadEnds) ended_.Set();
  }
  bool Wants(int code) const override { return !IsStep(code) || (WantsStates && code == ncStateChanged); }
  // Takes the changes of state (1145) too, as the desktop client does.
  bool WantsStates = false;

  bool WaitForThreadEnd() { return ended_.WaitFor(5000); }
  std::vector<std::vector<int>> Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  std::vector<std::string> NewJobNames() const {
    std::lock_guard lock(mutex_);
    return newJobNames_;
  }
  // The hand-overs that carried `code`, with what else each carried.
  std::vector<std::vector<int>> BatchesWith(int code) const {
    std::vector<std::vector<int>> found;
    for (const auto& batch : Batches())
      if (std::find(batch.begin(), batch.end(), code) != batch.end()) found.push_back(batch);
    return found;
  }

 private:
  void Handle(int code, TDrelm& worker, TFTPJob* job) {
    {
      std::lock_guard lock(mutex_);
      if (code == ncNewJob && job != nullptr) newJobNames_.push_back(job->FileName);
      if (code == ncNeedJob) {
        if (jobs_.empty()) {
          worker.Terminate();  // nothing left: the worker ends
        } else {
          worker.AssignJob(*jobs_.front());
          jobs_.pop_front();
        }
      }
    }
    if (React) React(code, worker);
  }

  mutable std::mutex mutex_;
  std::deque<std::unique_ptr<TFTPJob>> jobs_;
  std::vector<std::vector<int>> batches_;
  std::vector<std::string> newJobNames_;
  drelm::platform::TEvent ended_{false};
};

struct TRun {
  TRemoteTree Tree;
  TScriptedFtpServer Server;
  TFTPServerInfo Info;
  TBatchRecordingOwner Owner;
  TTempFolder Folder;
  std::unique_ptr<TDrelm> Worker;

  TRun() {
    Info.Hostname = Server.Host();
    Info.Port = Server.Port();
    Info.Username = "anonymous";
    Info.Password = "guest@example.com";
    Info.Timeout = 5;
    Info.ConRetries = 1;
    Info.UseProxy = true;
    Info.Mode = pmPASV;
  }
  ~TRun() {
    if (Worker) Worker->Cancel();
  }
  std::unique_ptr<TFTPJob> Job(std::uint8_t kind, const std::string& remoteDir, const std::string& name,
                               std::int64_t size = 0) {
    auto job = std::make_unique<TFTPJob>();
    job->Kind = kind;
    job->LocalDir = Folder.Path().string() + "/";
    job->RemoteDir = remoteDir;
    job->FileName = name;
    job->Size = size;
    return job;
  }
  // Serves the tree, runs the queued jobs, and waits for the worker's end.
  bool RunAll() {
    Server.AddConnection(StandardLogOn().Serve(Tree.Handler()));
    Server.Start();
    Worker = std::make_unique<TDrelm>(&Info, &Owner, FastTimings());
    Worker->Start();
    return Owner.WaitForThreadEnd() && Worker->WaitForEnd(5000);
  }
};

}  // namespace

TEST(WorkerHeldNotices, TheEndOfEachDownloadGoesOverWithTheNextRequestForWork) {
  TRun run;
  run.Tree.AddFile("/pub/a.bin", "first file");
  run.Tree.AddFile("/pub/b.bin", "second");
  run.Owner.Queue(run.Job(jkDownload, "/pub/", "a.bin", 10));
  run.Owner.Queue(run.Job(jkDownload, "/pub/", "b.bin", 6));
  ASSERT_TRUE(run.RunAll());

  EXPECT_EQ(ReadFile(run.Folder / "a.bin"), "first file");
  EXPECT_EQ(ReadFile(run.Folder / "b.bin"), "second");
  // Two ends, each in the hand-over that also asks for the next job.
  EXPECT_THAT(run.Owner.BatchesWith(ncDownloadDone),
              ElementsAre(ElementsAre(ncDownloadDone, ncNeedJob), ElementsAre(ncDownloadDone, ncNeedJob)));
}

TEST(WorkerHeldNotices, AnOwnerThatFollowsTheStatesSeesTheEndInTheJobsStateAndTheIdleStateInTheSameHandOver) {
  TRun run;
  run.Owner.WantsStates = true;
  run.Tree.AddFile("/pub/a.bin", "first file");
  run.Tree.AddFile("/pub/b.bin", "second");
  run.Owner.Queue(run.Job(jkDownload, "/pub/", "a.bin", 10));
  run.Owner.Queue(run.Job(jkDownload, "/pub/", "b.bin", 6));
  struct TSeen {
    int Code;
    int State;
    std::int64_t Bytes;
  };
  std::vector<TSeen> seen;
  run.Owner.React = [&](int code, TDrelm& worker) {
    seen.push_back({code, worker.Progress().State.load(), worker.Progress().BytesReceived.load()});
  };
  ASSERT_TRUE(run.RunAll());
  EXPECT_EQ(ReadFile(run.Folder / "b.bin"), "second");

  // The end, the change to idle and the request for work: one hand-over each time.
  EXPECT_THAT(run.Owner.BatchesWith(ncDownloadDone),
              ElementsAre(ElementsAre(ncDownloadDone, ncStateChanged, ncNeedJob),
                          ElementsAre(ncDownloadDone, ncStateChanged, ncNeedJob)));
  // Each handler sees the state and the figures of its own moment.
  std::vector<std::int64_t> endBytes;
  for (std::size_t i = 0; i + 2 < seen.size(); ++i) {
    if (seen[i].Code != ncDownloadDone) continue;
    EXPECT_EQ(seen[i].State, wsDownloading) << "the end is seen in the state the job ran in";
    endBytes.push_back(seen[i].Bytes);
    ASSERT_EQ(seen[i + 1].Code, ncStateChanged);
    EXPECT_EQ(seen[i + 1].State, wsIdle);
    EXPECT_EQ(seen[i + 1].Bytes, 0) << "an idle worker shows no transfer's figures";
    EXPECT_EQ(seen[i + 2].State, wsIdle);
  }
  EXPECT_THAT(endBytes, ElementsAre(10, 6));
  // A job's start is a change the owner sees before its first step.
  const auto starts = std::count_if(seen.begin(), seen.end(), [](const TSeen& s) {
    return s.Code == ncStateChanged && s.State == wsDownloading;
  });
  EXPECT_EQ(starts, 2);
}

TEST(WorkerHeldNotices, AHandlerOfTheEndThatGivesWorkOrStopsTheWorkerTakesThePlaceOfTheRequest) {
  const struct {
    const char* What;
    bool GiveNext;  // else: stop the worker
    int Downloads;
  } cases[] = {{"gives the next job", true, 2}, {"stops the worker", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TRun run;
    run.Tree.AddFile("/pub/a.bin", "aaaa");
    run.Tree.AddFile("/pub/b.bin", "bbbb");
    run.Owner.Queue(run.Job(jkDownload, "/pub/", "a.bin", 4));
    auto next = run.Job(jkDownload, "/pub/", "b.bin", 4);
    bool done = false;
    run.Owner.React = [&](int code, TDrelm& worker) {
      if (code != ncDownloadDone || done) return;
      done = true;
      if (c.GiveNext)
        worker.AssignJob(*next);
      else
        worker.Terminate();
    };
    ASSERT_TRUE(run.RunAll());
    const auto ends = run.Owner.BatchesWith(ncDownloadDone);
    ASSERT_EQ(static_cast<int>(ends.size()), c.Downloads);
    // The worker would not have asked: the request in that hand-over is dropped.
    EXPECT_THAT(ends[0], ElementsAre(ncDownloadDone));
    EXPECT_EQ(fs::exists(run.Folder / "b.bin"), c.GiveNext);
  }
}

TEST(WorkerHeldNotices, AWalkHandsItsJobsOverAFolderAtATimeAndAtMost256Together) {
  TRun run;
  std::vector<std::string> big;
  std::vector<std::string> bigNames;
  for (int i = 0; i < 300; ++i) {
    bigNames.push_back("f" + std::to_string(i));
    big.push_back(FileLine(bigNames.back(), 1));
  }
  run.Tree.AddDir("/pub/tree", {FileLine("x", 1), FileLine("y", 2), FileLine("z", 3), DirLine("big")});
  run.Tree.AddDir("/pub/tree/big", big);
  run.Owner.Queue(run.Job(jkExplore, "/pub/", "tree"));
  ASSERT_TRUE(run.RunAll());

  std::vector<std::size_t> sizes;
  for (const auto& batch : run.Owner.BatchesWith(ncNewJob)) {
    EXPECT_EQ(std::count(batch.begin(), batch.end(), ncNewJob), static_cast<long>(batch.size()));
    sizes.push_back(batch.size());
  }
  EXPECT_THAT(sizes, ElementsAre(3u, 256u, 44u));
  std::vector<std::string> expected = {"x", "y", "z"};
  expected.insert(expected.end(), bigNames.begin(), bigNames.end());
  EXPECT_EQ(run.Owner.NewJobNames(), expected);  // listing order kept
}

TEST(WorkerThread, RunsAsBulkWorkSoThatItsWakeUpsNeverPreemptTheWindow) {
  TRun run;
  int policy = -1;
  run.Owner.React = [&](int code, TDrelm&) {
    if (code == ncLoggedOn) policy = sched_getscheduler(0);
  };
  ASSERT_TRUE(run.RunAll());
  EXPECT_EQ(policy, SCHED_BATCH);
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);  // the owner's thread is left as it is
}

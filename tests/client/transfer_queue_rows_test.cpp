// The queue's rows, its failure list and the handlers that need no running
// worker: a worker object that never starts stands for the one that raised
// the event.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "tests/client/queue_harness.h"

using namespace drelm;
using namespace drelm::testing;
using client::TTransferQueue;
using engine::TFTPJob;
using engine::TFTPServerInfo;
using ::testing::ElementsAre;

namespace {

class QueueRows : public ::testing::Test {
 protected:
  QueueRows() { queue.SetObserver(&seen); }

  TFTPServerInfo* Account(const std::string& host, const std::string& address = "") {
    auto info = std::make_unique<TFTPServerInfo>();
    info->Hostname = host;
    info->Address = address;
    info->Username = "anonymous";
    info->Port = 21;
    return control.AddServerInfo(std::move(info));
  }
  std::unique_ptr<TFTPJob> Job(TFTPServerInfo* info, const std::string& path,
                               std::uint8_t kind = engine::jkDownload, std::int32_t maxAttempts = 1) {
    return TQueueHarness::Job(info, kind, path, "/tmp/", maxAttempts);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < queue.Count(); ++i) paths.push_back(queue.Job(i).RemoteDir + queue.Job(i).FileName);
    return paths;
  }

  engine::TDrelmControl control;
  TQueueRecord seen;
  TTransferQueue queue{control};
};

TEST_F(QueueRows, AppendAndInsertAtTopKeepDispatchOrder) {
  TFTPServerInfo* a = Account("a.example");
  queue.AppendQueueRow(Job(a, "/1"));
  queue.AppendQueueRow(Job(a, "/2"));
  queue.InsertQueueRowAtTop(Job(a, "/0"));
  EXPECT_THAT(Paths(), ElementsAre("/0", "/1", "/2"));
  EXPECT_THAT(seen.RowChanges, ElementsAre("+0", "+1", "+0"));
  EXPECT_EQ(seen.CountText, "3 Items queued.");
  EXPECT_EQ(a->JobRefs, 3);
  // Processing is off at the start: nothing was started.
  EXPECT_EQ(control.ThreadCount(), 0);
}

TEST_F(QueueRows, DeleteKeyRemovesExactlyTheSelectedRows) {
  TFTPServerInfo* a = Account("a.example");
  for (int i = 0; i < 5; ++i) queue.AppendQueueRow(Job(a, "/" + std::to_string(i)));
  seen.RowChanges.clear();
  queue.RemoveQueueRows({3, 0, 1});
  EXPECT_THAT(Paths(), ElementsAre("/2", "/4"));
  EXPECT_THAT(seen.RowChanges, ElementsAre("[", "-3", "-1", "-0", "]"));
  EXPECT_EQ(seen.CountText, "2 Items queued.");
  EXPECT_EQ(a->JobRefs, 2);
}

TEST_F(QueueRows, RemovingTheLastJobOfAnAccountReleasesIt) {
  TFTPServerInfo* a = Account("a.example");
  TFTPServerInfo* b = Account("b.example");
  queue.AppendQueueRow(Job(a, "/a1"));
  queue.AppendQueueRow(Job(b, "/b1"));
  queue.AppendQueueRow(Job(b, "/b2"));
  queue.RemoveQueueRow(0);
  EXPECT_EQ(control.ServerInfoCount(), 1);
  EXPECT_EQ(control.ServerInfos(0), b);
  queue.RemoveQueueRow(0);
  EXPECT_EQ(control.ServerInfoCount(), 1);  // b2 still counts it
  queue.ClearQueue();
  EXPECT_EQ(control.ServerInfoCount(), 0);
  EXPECT_EQ(queue.Count(), 0);
}

TEST_F(QueueRows, DraggingRowsReordersTheQueue) {
  const struct {
    const char* name;
    std::vector<int> selected;
    int target;
    std::vector<std::string> order;
  } cases[] = {
      {"AboveTheTargetComeAfterIt", {0, 1}, 3, {"/2", "/3", "/0", "/1", "/4"}},
      {"BelowTheTargetComeBeforeIt", {3}, 1, {"/0", "/3", "/1", "/2", "/4"}},
      {"BothSides", {0, 4}, 2, {"/1", "/2", "/4", "/0", "/3"}},
      {"OntoItself", {2}, 2, {"/0", "/1", "/2", "/3", "/4"}},
  };
  TFTPServerInfo* a = Account("a.example");
  TFTPJob keeper;  // keeps the account when the queue empties between the cases
  keeper.SetServerInfo(a);
  for (const auto& c : cases) {
    queue.ClearQueue();
    for (int i = 0; i < 5; ++i) queue.AppendQueueRow(Job(a, "/" + std::to_string(i)));
    queue.MoveQueueRows(c.selected, c.target);
    EXPECT_EQ(Paths(), c.order) << c.name;
  }
  EXPECT_EQ(a->JobRefs, 6);
}

// Handlers called with a worker object that never starts: every account's
// one log-on is taken, so that no pass starts a thread.
class QueueHandlers : public QueueRows {
 protected:
  TFTPServerInfo* Blocked(const std::string& host, const std::string& address = "",
                          const std::string& user = "anonymous") {
    TFTPServerInfo* info = Account(host, address);
    info->Username = user;
    info->MaxLogin = 1;
    info->ThreadRefs = 1;
    blocked.push_back(info);
    return info;
  }
  ~QueueHandlers() override {
    for (TFTPServerInfo* info : blocked) info->ThreadRefs = 0;
  }
  std::vector<TFTPServerInfo*> blocked;
};

TEST_F(QueueHandlers, IdleWorkerGetsTheFirstJobOfItsOwnServer) {
  TFTPServerInfo* a = Blocked("a.example");
  TFTPServerInfo* b = Blocked("b.example");
  queue.AppendQueueRow(Job(a, "/a1"));
  queue.AppendQueueRow(Job(b, "/b1"));
  queue.AppendQueueRow(Job(b, "/b2"));
  queue.SetProcessing(true);
  ASSERT_EQ(control.ThreadCount(), 0);

  engine::TDrelm worker(b, &control);
  queue.DrelmControl1NeedJob(worker);
  EXPECT_THAT(Paths(), ElementsAre("/a1", "/b2"));
  EXPECT_EQ(worker.Job.FileName, "b1");
  EXPECT_EQ(worker.Job.Kind, engine::jkDownload);
  ASSERT_NE(queue.RunningJob(&worker), nullptr);
  EXPECT_EQ(queue.RunningJob(&worker)->FileName, "b1");
  EXPECT_FALSE(queue.Idle());
  EXPECT_EQ(seen.CountText, "2 Items queued.");

  // An interrupted run returns it to the head of the queue.
  queue.ReturnRunningJobs();
  EXPECT_THAT(Paths(), ElementsAre("/b1", "/a1", "/b2"));
  EXPECT_EQ(queue.RunningJob(&worker), nullptr);
  EXPECT_EQ(queue.RunningCount(), 0);
}

TEST_F(QueueHandlers, PassReachesAServerWithRoomBehindServersWithout) {
  TFTPServerInfo* a = Blocked("a.example");
  for (int i = 0; i < 50; ++i) queue.AppendQueueRow(Job(a, "/a" + std::to_string(i)));
  // Nothing listens on this port: the worker fails its log-on in the
  // background, which does not matter here.
  TFTPServerInfo* open = Account("127.0.0.1");
  open->Port = 1;
  open->ConRetries = 1;
  open->MaxLogin = 2;
  queue.AppendQueueRow(Job(open, "/o1"));
  queue.AppendQueueRow(Job(open, "/o2"));
  queue.AppendQueueRow(Job(open, "/o3"));
  queue.SetMaxThreads(5);
  queue.SetProcessing(true);
  // One worker per row of the open server, up to its limit; none for the other.
  EXPECT_EQ(control.ThreadCount(), 2);
  EXPECT_EQ(open->ThreadRefs, 2);
  EXPECT_EQ(a->ThreadRefs, 1);
}

TEST_F(QueueHandlers, WorkerThatGotWorkElsewhereLeavesTheJobQueued) {
  TFTPServerInfo* a = Blocked("a.example");
  queue.AppendQueueRow(Job(a, "/a1"));
  queue.SetProcessing(true);
  engine::TDrelm worker(a, &control);
  worker.Job.Kind = engine::jkList;  // busy: a copy given now would be ignored
  queue.DrelmControl1NeedJob(worker);
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.RunningJob(&worker), nullptr);
}

TEST_F(QueueHandlers, ProcessingOffGivesNoJob) {
  TFTPServerInfo* a = Blocked("a.example");
  queue.AppendQueueRow(Job(a, "/a1"));
  engine::TDrelm worker(a, &control);
  queue.DrelmControl1NeedJob(worker);
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_EQ(worker.Job.Kind, engine::jkIdle);
  EXPECT_EQ(queue.RunningJob(&worker), nullptr);
}

TEST_F(QueueHandlers, RetryCountsAttemptsAndListsTheJobWhenTheyAreUsedUp) {
  TFTPServerInfo* a = Blocked("a.example", "10.0.0.1");
  queue.AppendQueueRow(Job(a, "/d/f.bin", engine::jkDownload, 3));
  queue.AppendQueueRow(Job(a, "/d/next.bin", engine::jkDownload, 3));
  queue.SetProcessing(true);
  engine::TDrelm worker(a, &control);
  worker.EditReportBeforeStart().ErrorMessage = "Connection reset";
  std::vector<std::int32_t> attempts;
  for (int round = 0; round < 3; ++round) {
    queue.DrelmControl1NeedJob(worker);
    ASSERT_EQ(worker.Job.FileName, "f.bin") << "round " << round;
    worker.Job.Kind = engine::jkIdle;  // the worker clears its job before the report
    queue.DrelmControl1FailDownload(worker, worker.Job);
    attempts.push_back(worker.Job.Attempt);
  }
  EXPECT_EQ(attempts, (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_THAT(Paths(), ElementsAre("/d/next.bin"));
  ASSERT_EQ(queue.FailureCount(), 1);
  EXPECT_EQ(queue.Failure(0).Job->Kind, engine::jkDownload);
  EXPECT_EQ(queue.Failure(0).ErrorMsg, "Connection reset");
  EXPECT_EQ(queue.Failure(0).Server, "a.example");
  EXPECT_EQ(seen.Log.back(), "! Download failed on 10.0.0.1 (/d/f.bin). (Connection reset)");

  // Nothing happens while the front end is being destroyed.
  queue.DrelmControl1NeedJob(worker);
  queue.Closing = true;
  queue.DrelmControl1FailDownload(worker, worker.Job);
  EXPECT_EQ(queue.FailureCount(), 1);
  EXPECT_EQ(queue.Count(), 0);
}

struct TNoLoginCase {
  const char* name;
  const char* workerHost;
  const char* workerAddress;
  std::vector<std::string> moved;  // paths that go to the failures, in row order
};

TEST_F(QueueHandlers, RemoveFailedJobsTakesTheJobsOfTheSameServerAndUser) {
  const TNoLoginCase cases[] = {
      // Jobs of an alias with the same address go too; another user's, and
      // another port's, stay.
      {"ReachedServer", "w.example", "10.0.0.1", {"/x", "/w"}},
      // Never reached: no address, and the other unreached accounts stay.
      {"UnreachedServer", "w.example", "", {"/w"}},
  };
  for (const TNoLoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TDrelmControl ownControl;
    TTransferQueue own(ownControl);
    own.RemoveFailedJobs = true;
    auto account = [&](const std::string& host, const std::string& address, const std::string& user) {
      auto info = std::make_unique<TFTPServerInfo>();
      info->Hostname = host;
      info->Address = address;
      info->Username = user;
      return ownControl.AddServerInfo(std::move(info));
    };
    TFTPServerInfo* w = account(c.workerHost, c.workerAddress, "anonymous");
    TFTPServerInfo* x = account("x.example", c.workerAddress, "anonymous");
    TFTPServerInfo* y = account("y.example", c.workerAddress, "other");
    TFTPServerInfo* z = account("z.example", "", "anonymous");
    TFTPServerInfo* p = account("x.example", c.workerAddress, "anonymous");
    p->Port = 2121;  // another server on the same host
    own.AppendQueueRow(Job(w, "/w"));
    own.AppendQueueRow(Job(x, "/x"));
    own.AppendQueueRow(Job(y, "/y"));
    own.AppendQueueRow(Job(z, "/z"));
    own.AppendQueueRow(Job(p, "/p"));
    engine::TDrelm worker(w, &ownControl);
    own.DrelmControl1JobNoLogin(worker);
    std::vector<std::string> moved;
    for (int i = 0; i < own.FailureCount(); ++i) moved.push_back(own.Failure(i).FileName);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(own.Count(), 5 - static_cast<int>(c.moved.size()));
    // The failure rows keep the jobs' counts on their accounts.
    EXPECT_EQ(w->JobRefs, 1);
  }
}

struct TNewJobCase {
  const char* name;
  std::uint8_t kind;
  const char* fileName;
  std::uint8_t walkFlags;    // what the walk's own job carried
  std::int32_t maxAttempts;  // as the walk made it
  std::uint8_t flags;
  std::int32_t queuedAttempts;
};

TEST_F(QueueHandlers, WalkedFilesTakeTheTypeOfTheirOwnName) {
  using engine::jfAscii;
  using engine::jfBinary;
  using engine::jfNoResume;
  const TNewJobCase cases[] = {
      {"TextFileOfABinaryWalk", engine::jkDownload, "readme.TXT", jfNoResume | jfBinary, 3,
       jfNoResume | jfAscii, 3},
      // A walk of a folder named "notes.txt" carried the ASCII flag: a
      // binary file inside must not keep it.
      {"BinaryFileOfAFolderNamedLikeText", engine::jkDownload, "image.png", jfAscii, 3, jfBinary, 3},
      {"UploadGetsTheAttemptLimit", engine::jkUpload, "a.nfo", 0, 1, jfAscii, 7},
      {"OtherKindsUnchanged", engine::jkExplore, "sub", jfAscii, 2, jfAscii, 2},
  };
  TFTPServerInfo* a = Blocked("a.example");
  engine::TDrelm worker(a, &control);
  queue.SetMaxAttempts(7);
  for (const TNewJobCase& c : cases) {
    TFTPJob made;
    made.SetServerInfo(a);
    made.Kind = c.kind;
    made.FileName = c.fileName;
    made.Flags = c.walkFlags;
    made.MaxAttempts = c.maxAttempts;
    queue.DrelmControl1NewJob(worker, made);
    const TFTPJob& queued = queue.Job(queue.Count() - 1);
    EXPECT_EQ(queued.Flags, c.flags) << c.name;
    EXPECT_EQ(queued.MaxAttempts, c.queuedAttempts) << c.name;
    EXPECT_EQ(queued.FileName, c.fileName) << c.name;
  }
  // The queue holds copies: the walk frees its own objects.
  EXPECT_EQ(a->JobRefs, 4);
}

TEST_F(QueueHandlers, WalkedFilesMayFollowTheTypeButtons) {
  TFTPServerInfo* a = Blocked("a.example");
  engine::TDrelm worker(a, &control);
  queue.WalkedFilesFollowTypeButtons = true;
  queue.Switches.Type = client::TTransferType::Binary;
  TFTPJob made;
  made.SetServerInfo(a);
  made.Kind = engine::jkDownload;
  made.FileName = "readme.txt";
  queue.DrelmControl1NewJob(worker, made);
  EXPECT_EQ(queue.Job(0).Flags, engine::jfBinary);
}

TEST_F(QueueHandlers, DeletingOrClearingTheLastFailedJobsOfAnAccountReleasesIt) {
  TFTPServerInfo* a = Blocked("a.example");
  TFTPServerInfo* b = Blocked("b.example");
  queue.RemoveFailedJobs = true;
  for (int i = 0; i < 3; ++i) queue.AppendQueueRow(Job(a, "/a" + std::to_string(i)));
  queue.AppendQueueRow(Job(b, "/b"));
  engine::TDrelm workerA(a, &control);
  engine::TDrelm workerB(b, &control);
  queue.DrelmControl1JobNoLogin(workerA);
  queue.DrelmControl1JobNoLogin(workerB);
  ASSERT_EQ(queue.FailureCount(), 4);  // /a2, /a1, /a0, /b
  // The workers are gone: only the failure rows count the accounts now.
  for (TFTPServerInfo* info : {a, b}) info->ThreadRefs = 0;
  blocked.clear();
  ASSERT_EQ(control.ServerInfoCount(), 2);
  queue.DeleteFailures({0});
  EXPECT_EQ(control.ServerInfoCount(), 2);  // two of a's rows still count it
  queue.DeleteFailures({0, 1});
  ASSERT_EQ(control.ServerInfoCount(), 1);
  EXPECT_EQ(control.ServerInfos(0), b);
  queue.ClearFailures();
  EXPECT_EQ(control.ServerInfoCount(), 0);
}

TEST_F(QueueHandlers, FailureListCommands) {
  TFTPServerInfo* a = Blocked("a.example");
  queue.RemoveFailedJobs = true;
  for (int i = 0; i < 4; ++i) queue.AppendQueueRow(Job(a, "/" + std::to_string(i)));
  engine::TDrelm worker(a, &control);
  queue.DrelmControl1JobNoLogin(worker);  // all four move, last to first
  ASSERT_EQ(queue.FailureCount(), 4);
  queue.DeleteFailures({1, 2});
  ASSERT_EQ(queue.FailureCount(), 2);
  EXPECT_EQ(queue.Failure(0).FileName, "/3");
  EXPECT_EQ(queue.Failure(1).FileName, "/0");
  EXPECT_EQ(a->JobRefs, 2);
  queue.ClearFailures();
  EXPECT_EQ(queue.FailureCount(), 0);
  EXPECT_EQ(a->JobRefs, 0);
}

}  // namespace

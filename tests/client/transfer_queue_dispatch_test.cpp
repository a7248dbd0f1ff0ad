// Dispatch and retry policy of the transfer queue against servers inside the
// test: the thread limits, HTTP jobs handed out as their workers start, the
// retry at the head of the queue, servers that refuse the log-on, workers
// marked for reuse and jobs that end without a report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "engine/worker.h"
#include "tests/client/memory_file_server.h"
#include "tests/client/queue_harness.h"
#include "tests/support/temp_folder.h"

using namespace drelm;
using namespace drelm::testing;
using client::TJobEnd;
using engine::jkDownload;
using engine::jkUpload;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// One in-memory FTP server, a local folder and a queue with an account on
// that server: what most of these tests start from. The queue's workers go
// before the server (members end in reverse order).
struct TOneServerQueue {
  explicit TOneServerQueue(TMemoryServerOptions options = {}) {
    server.SetFallbackConnection(MemoryFileScript(files, options));
    server.Start();
    info = q.Account(server.Port());
  }
  std::shared_ptr<TMemoryFiles> files = std::make_shared<TMemoryFiles>();
  TScriptedFtpServer server;
  TTempFolder local;
  TQueueHarness q;
  engine::TFTPServerInfo* info = nullptr;
};

// ---- limits ------------------------------------------------------------------------

struct TLimitCase {
  const char* name;
  std::uint16_t maxLogin;
  int threads;  // main connection included
};

class QueueLimits : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(QueueLimits, MaximumThreadsCountTheMainConnection) {
  const TLimitCase& c = GetParam();
  TScriptedFtpServer server;  // every connection waits for a greeting
  server.SetFallbackConnection(TFtpScript().StaySilent());
  server.Start();
  TQueueHarness q;
  q.Control.Timeout = 60;
  q.Control.Hostname = server.Host();
  q.Control.Port = server.Port();
  q.Control.MaxLogin = c.maxLogin;
  q.Control.Connect();
  engine::TFTPServerInfo* info = q.Control.ServerInfo();

  q.Queue.SetMaxThreads(5);
  q.Queue.SetProcessing(true);
  for (int i = 0; i < 10; ++i)
    q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/f" + std::to_string(i)));

  EXPECT_EQ(q.Control.ThreadCount(), c.threads);
  EXPECT_EQ(info->ThreadRefs, c.threads);
  // FTP jobs stay queued until their workers ask for them.
  EXPECT_EQ(q.Queue.Count(), 10);
  EXPECT_EQ(q.Seen.CountText, "10 Items queued.");
  // Another pass (a thread's end runs one) finds no room either.
  q.Queue.StartWorkers();
  EXPECT_EQ(q.Control.ThreadCount(), c.threads);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueLimits,
                         ::testing::Values(TLimitCase{"NoPerServerLimit", 0, 5},
                                           TLimitCase{"MaxLoginTwoWithTheMainConnection", 2, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(QueueDispatch, ProcessingOffStartsNothingUntilSwitchedOn) {
  TScriptedFtpServer server;
  server.SetFallbackConnection(TFtpScript().StaySilent());
  server.Start();
  TQueueHarness q;
  engine::TFTPServerInfo* info = q.Account(server.Port());
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/a"));
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b"));
  EXPECT_EQ(q.Control.ThreadCount(), 0);
  q.Queue.SetProcessing(true);
  // One pass starts one worker per queued row of the server.
  EXPECT_EQ(q.Control.ThreadCount(), 2);
}

TEST(QueueDispatch, ARemoteWalkStartsTheWorkersForItsFilesAtOnceWithinTheLimits) {
  for (const std::uint16_t maxLogin : {std::uint16_t{0}, std::uint16_t{3}}) {
    SCOPED_TRACE(maxLogin);
    TScriptedFtpServer server;
    server.SetFallbackConnection(TFtpScript().StaySilent());
    server.Start();
    TQueueHarness q;
    engine::TFTPServerInfo* info = q.Account(server.Port());
    info->MaxLogin = maxLogin;
    q.Queue.AppendQueueRow(TQueueHarness::Job(info, engine::jkExplore, "/tree"));
    q.Queue.SetMaxThreads(4);
    q.Queue.SetProcessing(true);
    // The walk's files will want them: they log on while it lists.
    EXPECT_EQ(q.Control.ThreadCount(), maxLogin == 0 ? 4 : 3);
    EXPECT_EQ(info->ThreadRefs, maxLogin == 0 ? 4 : 3);
    // The walk itself waits for the first worker that asks for work.
    EXPECT_EQ(q.Queue.Count(), 1);
  }
}

TEST(QueueDispatch, TwoHttpJobsAreHandedToNewWorkersInOnePass) {
  TScriptedFtpServer server;  // stands in for the web server: it never answers
  server.SetFallbackConnection(TFtpScript().StaySilent());
  server.Start();
  TQueueHarness q;
  engine::TFTPServerInfo* web = q.H.AddAccount(server.Port());
  web->Timeout = 60;
  engine::TFTPServerInfo* ftp = q.Account(server.Port(), "someone");
  auto http = [&](const std::string& path) {
    auto job = TQueueHarness::Job(web, jkDownload, path);
    job->Flags = engine::jfHTTP;
    return job;
  };
  q.Queue.AppendQueueRow(http("/one.html"));
  q.Queue.AppendQueueRow(http("/two.html"));
  q.Queue.AppendQueueRow(TQueueHarness::Job(ftp, jkDownload, "/ftp.bin"));
  q.Queue.SetMaxThreads(5);
  q.Queue.SetProcessing(true);

  EXPECT_EQ(q.Control.ThreadCount(), 3);
  EXPECT_THAT(q.QueuedPaths(), ElementsAre("/ftp.bin"));
  EXPECT_THAT(q.Seen.Started, ElementsAre("/one.html", "/two.html"));
  ASSERT_NE(q.Queue.RunningJob(q.Control.Threads(0)), nullptr);
  EXPECT_EQ(q.Queue.RunningJob(q.Control.Threads(0))->FileName, "one.html");
  EXPECT_EQ(q.Queue.RunningJob(q.Control.Threads(1))->FileName, "two.html");
  EXPECT_EQ(q.Queue.RunningJob(q.Control.Threads(2)), nullptr);
  EXPECT_EQ(q.Seen.CountText, "1 Items queued.");
}

// ---- retries ------------------------------------------------------------------------

// A job whose counter already stands at its largest value (a file or
// another program made it so) fails once more: the failure is counted
// without the counter wrapping round, and the job is listed, not retried.
TEST(QueueRetry, AnAttemptCounterAtItsLargestValueDoesNotWrap) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  auto job = TQueueHarness::Job(info, jkDownload, "/missing.bin", local.Path().string() + "/", INT32_MAX);
  job->Attempt = INT32_MAX;
  q.Queue.AppendQueueRow(std::move(job));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  EXPECT_THAT(files->Retrieved(), ElementsAre("/missing.bin"));
  ASSERT_EQ(q.Queue.FailureCount(), 1);
  EXPECT_EQ(q.Queue.Failure(0).Job->Attempt, INT32_MAX);
}

// The count of downloaded bytes near its largest value: a completed
// download stops it there instead of wrapping round to a negative sum.
TEST(QueueRetry, TheDownloadedBytesCountStopsAtItsLargestValue) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  files->Put("/b.bin", "second file");
  q.Queue.BytesDrelmed = INT64_MAX - 3;
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b.bin", local.Path().string() + "/"));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  EXPECT_EQ(ReadFile(local / "b.bin"), "second file");
  EXPECT_EQ(q.Queue.BytesDrelmed, INT64_MAX);
}

TEST(QueueRetry, FailedDownloadGoesBackToTheHeadUntilItsAttemptsAreUsedUp) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  files->Put("/b.bin", "second file");
  q.Queue.AppendQueueRow(
      TQueueHarness::Job(info, jkDownload, "/missing.bin", local.Path().string() + "/", 3));
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b.bin", local.Path().string() + "/", 3));
  q.Queue.SetMaxThreads(1);  // one worker: the order of its jobs is the order of dispatch
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());

  // Three tries, each retry taken before the next queued job.
  EXPECT_THAT(files->Retrieved(), ElementsAre("/missing.bin", "/missing.bin", "/missing.bin", "/b.bin"));
  ASSERT_EQ(q.Seen.Ends.size(), 4u);
  EXPECT_EQ(q.Seen.Ends[0].Attempt, 2);
  EXPECT_EQ(q.Seen.Ends[1].Attempt, 3);
  EXPECT_EQ(q.Seen.Ends[2].Attempt, 4);
  EXPECT_EQ(q.Seen.Ends[2].End, TJobEnd::DownloadFailed);
  EXPECT_EQ(q.Seen.Ends[3].End, TJobEnd::DownloadDone);
  EXPECT_EQ(ReadFile(local / "b.bin"), "second file");
  EXPECT_EQ(q.Queue.BytesDrelmed, 11);
  EXPECT_THAT(q.Seen.Log,
              ::testing::Contains("! Download failed on 127.0.0.1 (/missing.bin). (No such file)"));
  EXPECT_THAT(q.Seen.Log, ::testing::Contains("~ Download complete on 127.0.0.1 (/b.bin)."));

  ASSERT_EQ(q.Queue.FailureCount(), 1);
  const client::TFailureRow& row = q.Queue.Failure(0);
  EXPECT_EQ(row.Server, "127.0.0.1");
  EXPECT_EQ(row.FileName, "/missing.bin");
  EXPECT_EQ(row.FileSize, "unknown");
  EXPECT_EQ(row.ErrorMsg, "No such file");
  EXPECT_EQ(row.Icon, client::qiDownload);
  EXPECT_EQ(row.Job->Attempt, 4);

  // Resubmitting puts it at the end of the queue with its first attempt.
  q.Queue.SetProcessing(false);
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b.bin", local.Path().string() + "/", 3));
  q.Queue.ResubmitFailures({0});
  EXPECT_EQ(q.Queue.FailureCount(), 0);
  EXPECT_THAT(q.QueuedPaths(), ElementsAre("/b.bin", "/missing.bin"));
  EXPECT_EQ(q.Queue.Job(1).Attempt, 1);
  EXPECT_EQ(q.Queue.Job(1).MaxAttempts, 3);
  EXPECT_EQ(q.Queue.Job(1).Kind, jkDownload);
}

TEST(QueueRetry, CancelledWorkerListsItsJobAtTheFirstFailure) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  q.Control.OnSendCommand = [](engine::TDrelm& worker) {
    if (worker.Report().LastCommand.starts_with("RETR"))
      worker.Controls().Cancelled = true;  // the user's mark
  };
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/gone.bin", local.Path().string() + "/", 5));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  EXPECT_THAT(files->Retrieved(), ElementsAre("/gone.bin"));
  ASSERT_EQ(q.Queue.FailureCount(), 1);
  EXPECT_EQ(q.Queue.Failure(0).Job->Attempt, 2);
}

TEST(QueueRetry, RefusedUploadShowsTheServersReplyAndItsAddress) {
  TOneServerQueue s{{.refuseStore = true}};
  auto& [files, server, local, q, info] = s;
  WriteFile(local / "up.txt", "12345");
  info->Address = "10.1.2.3";  // an address known before: the row shows it
  auto job = TQueueHarness::Job(info, jkUpload, "/in/up.txt", local.Path().string() + "/", 1);
  job->Size = 5 * 1024 * 1024;
  q.Queue.AppendQueueRow(std::move(job));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  ASSERT_EQ(q.Queue.FailureCount(), 1);
  const client::TFailureRow& row = q.Queue.Failure(0);
  EXPECT_EQ(row.Server, "10.1.2.3");
  EXPECT_EQ(row.FileName, "/in/up.txt");
  EXPECT_EQ(row.FileSize, "5,120 KB");
  EXPECT_EQ(row.Icon, client::qiUpload);
  EXPECT_EQ(row.ErrorMsg, "Could not create file");
  EXPECT_THAT(q.Seen.Log, ::testing::Contains(HasSubstr("! Upload failed on 10.1.2.3 (/in/up.txt).")));
}

// ---- servers that refuse the log-on ---------------------------------------------------------

TEST(QueueNoLogin, JobsStayQueuedUnlessRemoveFailedJobsIsOn) {
  TOneServerQueue s{{.refuseLogOn = true}};
  auto& [files, server, local, q, info] = s;
  for (int i = 0; i < 3; ++i)
    q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/f" + std::to_string(i)));
  q.Queue.SetMaxThreads(3);
  q.Queue.SetProcessing(true);
  // Workers give up, end, and new ones try again: the jobs wait.
  ASSERT_TRUE(q.RunUntil([&] { return q.Seen.Log.size() >= 6; }));
  q.Queue.SetProcessing(false);
  EXPECT_EQ(q.Queue.Count(), 3);
  EXPECT_EQ(q.Queue.FailureCount(), 0);
  EXPECT_EQ(q.Seen.Log[0], "! All login attempts failed for thread on 127.0.0.1");
}

TEST(QueueNoLogin, RemoveFailedJobsMovesTheServersJobsToTheFailures) {
  auto refusing = std::make_shared<TMemoryFiles>();
  TScriptedFtpServer badServer;
  badServer.SetFallbackConnection(MemoryFileScript(refusing, {.refuseLogOn = true}));
  badServer.Start();
  auto files = std::make_shared<TMemoryFiles>();
  files->Put("/ok.bin", "fine");
  TScriptedFtpServer goodServer;
  goodServer.SetFallbackConnection(MemoryFileScript(files));
  goodServer.Start();
  TTempFolder local;

  TQueueHarness q;
  q.Queue.RemoveFailedJobs = true;
  engine::TFTPServerInfo* bad = q.Account(badServer.Port());
  engine::TFTPServerInfo* good = q.Account(goodServer.Port());
  for (int i = 0; i < 4; ++i)
    q.Queue.AppendQueueRow(TQueueHarness::Job(bad, jkDownload, "/f" + std::to_string(i)));
  q.Queue.AppendQueueRow(TQueueHarness::Job(good, jkDownload, "/ok.bin", local.Path().string() + "/"));
  // Several workers try the refusing server at once: the first to give up
  // does not wait for the others, which are still trying themselves.
  q.Queue.SetMaxThreads(4);
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());

  ASSERT_EQ(q.Queue.FailureCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const client::TFailureRow& row = q.Queue.Failure(i);
    EXPECT_EQ(row.Job->ServerInfo(), bad);
    EXPECT_EQ(row.Server, "127.0.0.1");
    EXPECT_EQ(row.FileSize, "");
    EXPECT_EQ(row.ErrorMsg, "");
    EXPECT_FALSE(row.Reason.empty());
  }
  // Last to first: the rows come in reverse queue order.
  EXPECT_EQ(q.Queue.Failure(0).FileName, "/f3");
  EXPECT_EQ(ReadFile(local / "ok.bin"), "fine");
  EXPECT_THAT(q.Seen.Log, ::testing::Contains("! Removing all jobs related to 127.0.0.1"));
}

TEST(QueueNoLogin, AnotherLoggedOnThreadOnTheHostKeepsTheJobs) {
  auto files = std::make_shared<TMemoryFiles>();
  TScriptedFtpServer server;
  // The first connection logs on and stays; later ones are refused.
  server.AddConnection(MemoryFileScript(files));
  server.SetFallbackConnection(MemoryFileScript(files, {.refuseLogOn = true}));
  server.Start();
  TQueueHarness q;
  q.Queue.RemoveFailedJobs = true;
  q.Control.Hostname = server.Host();
  q.Control.Port = server.Port();
  q.Control.Connect();
  ASSERT_TRUE(q.H.RunUntilEvent("OnLogin"));
  engine::TFTPServerInfo* info = q.Control.ServerInfo();
  info->UseProxy = true;
  info->Mode = engine::pmPASV;
  q.Queue.SetMaxThreads(2);
  q.Queue.SetProcessing(true);
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/wanted"));
  ASSERT_TRUE(q.RunUntil([&] { return !q.Seen.Log.empty(); }));
  q.Queue.SetProcessing(false);
  EXPECT_THAT(q.Seen.Log, ::testing::Contains("! All login attempts failed for thread on 127.0.0.1"));
  EXPECT_THAT(q.Seen.Log, ::testing::Not(::testing::Contains(HasSubstr("Removing all jobs"))));
  EXPECT_EQ(q.Queue.Count(), 1);
  EXPECT_EQ(q.Queue.FailureCount(), 0);
}

// ---- idle workers --------------------------------------------------------------------------

TEST(QueueDispatch, IdleWorkerBecomesTheMainConnectionOnlyWhenMarkedForReuse) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  files->Put("/x", "x");
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/x", local.Path().string() + "/"));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  ASSERT_EQ(q.Control.ThreadCount(), 1);
  engine::TDrelm* worker = q.Control.Threads(0);
  // Idle and unmarked, it keeps asking and stays a plain worker.
  const int asked = q.Seen.CountUpdates;
  ASSERT_TRUE(q.RunUntil([&] { return q.Seen.CountUpdates >= asked + 3; }));
  EXPECT_EQ(q.Seen.Reused, 0);
  EXPECT_EQ(q.Control.MainThread(), nullptr);

  worker->Controls().ReuseWhenDone = true;
  ASSERT_TRUE(q.RunUntil([&] { return q.Seen.Reused == 1; }));
  EXPECT_EQ(q.Control.MainThread(), worker);
  EXPECT_FALSE(worker->Controls().ReuseWhenDone);
}

TEST(QueueDispatch, LoweredLimitTerminatesIdleWorkersWhenTheyAsk) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  files->Put("/a", "a");
  files->Put("/b", "b");
  q.Queue.SetMaxThreads(2);
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/a", local.Path().string() + "/"));
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b", local.Path().string() + "/"));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  ASSERT_EQ(q.Control.ThreadCount(), 2);
  q.Queue.SetMaxThreads(1);
  ASSERT_TRUE(q.RunUntil([&] { return q.Control.ThreadCount() <= 1; }));
}

TEST(QueueDispatch, ARowQueuedForAnIdleWorkersServerIsTakenAtOnce) {
  TOneServerQueue s;
  auto& [files, server, local, q, info] = s;
  files->Put("/a", "a");
  files->Put("/b", "b");
  // An idle worker left alone would ask for work again only after a minute.
  q.Control.WorkerTimings.IdlePollMs = 60000;
  q.Queue.SetMaxThreads(1);  // no room for a second worker: the idle one must take it
  // Counts the requests for work the queue has answered.
  int asked = 0;
  const auto queueAnswers = q.Control.OnNeedJob;
  q.Control.OnNeedJob = [&](engine::TDrelm& worker) {
    queueAnswers(worker);
    ++asked;
  };
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/a", local.Path().string() + "/"));
  q.Queue.SetProcessing(true);
  // The first request got "/a", the second nothing: the worker waits now.
  ASSERT_TRUE(q.RunUntil([&] { return q.Queue.Idle() && asked == 2; }));
  ASSERT_EQ(q.Control.ThreadCount(), 1);
  engine::TDrelm* const worker = q.Control.Threads(0);

  q.Queue.AppendQueueRow(TQueueHarness::Job(info, jkDownload, "/b", local.Path().string() + "/"));
  ASSERT_TRUE(q.RunUntilIdle(5000));
  EXPECT_EQ(ReadFile(local / "b"), "b");
  EXPECT_EQ(q.Control.Threads(0), worker);
  EXPECT_THAT(q.Seen.Started, ElementsAre("/a", "/b"));
}

TEST(QueueDispatch, IdleWorkerKeepsItsSlotUnlessFreeingIsAskedFor) {
  for (const bool freeSlots : {false, true}) {
    SCOPED_TRACE(freeSlots ? "freeing slots" : "keeping slots");
    auto files = std::make_shared<TMemoryFiles>();
    files->Put("/a", "a");
    files->Put("/b", "b");
    TScriptedFtpServer serverA;
    serverA.SetFallbackConnection(MemoryFileScript(files));
    serverA.Start();
    TScriptedFtpServer serverB;
    serverB.SetFallbackConnection(MemoryFileScript(files));
    serverB.Start();
    TTempFolder local;
    TQueueHarness q;
    q.Queue.FreeSlotsOfIdleWorkers = freeSlots;
    engine::TFTPServerInfo* a = q.Account(serverA.Port());  // never idles out
    engine::TFTPServerInfo* b = q.Account(serverB.Port());
    q.Queue.SetMaxThreads(1);
    q.Queue.AppendQueueRow(TQueueHarness::Job(a, jkDownload, "/a", local.Path().string() + "/"));
    q.Queue.AppendQueueRow(TQueueHarness::Job(b, jkDownload, "/b", local.Path().string() + "/"));
    q.Queue.SetProcessing(true);
    ASSERT_TRUE(q.RunUntil([&] { return q.Seen.Ends.size() == 1; }));
    // The worker of the first server waits for work; the second server's job
    // needs its slot.
    EXPECT_EQ(q.RunUntil([&] { return q.Queue.Idle(); }, freeSlots ? 10000 : 300), freeSlots);
  }
}

TEST(QueueDispatch, JobOfAKindTheWorkerDoesNotRunIsListedAsAFailure) {
  TScriptedFtpServer server;
  auto files = std::make_shared<TMemoryFiles>();
  server.SetFallbackConnection(MemoryFileScript(files));
  server.Start();
  TQueueHarness q;
  engine::TFTPServerInfo* info = q.Account(server.Port());
  q.Queue.AppendQueueRow(TQueueHarness::Job(info, 99, "/odd"));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  ASSERT_EQ(q.Queue.FailureCount(), 1);
  EXPECT_EQ(q.Queue.Failure(0).FileName, "/odd");
  EXPECT_EQ(q.Queue.Failure(0).Reason, client::kVanishedJobText);
  ASSERT_EQ(q.Seen.Ends.size(), 1u);
  EXPECT_EQ(q.Seen.Ends[0].End, TJobEnd::Vanished);
}

}  // namespace

// The worker between jobs: handing jobs over, the idle wait with its
// keep-alive and time-out, and kinds it does not know.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::Not;

// The server logs the worker on and then answers nothing, and the harness holds no jobs, so every
// request for work goes unanswered; with Idletimeout set, the worker must end by itself and drop
// the connection without any keep-alive.
TEST(WorkerJobs, ATransferWorkerEndsAfterItsIdleTimeout) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.Idletimeout = 5;  // 100 ms with the harness's timings
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  const int loggedOn = h.IndexOf(ncLoggedOn);
  const int disconnected = h.IndexOf(ncDisconnected);
  ASSERT_GE(loggedOn, 0);
  ASSERT_GT(disconnected, loggedOn);
  // Tick is stamped as each note is recorded, so the gap from log-on to disconnect must cover the
  // whole idle time-out: 5 "seconds" of 20 ms give at least 100 ms.
  EXPECT_GE(h.Notes[disconnected].Tick - h.Notes[loggedOn].Tick, 100);
  // More than three requests show that the worker kept asking for work during the idle wait rather
  // than asking once.
  EXPECT_GT(h.Count(ncNeedJob), 3);
  EXPECT_EQ(h.Count(ncKeepAlive), 0);
  EXPECT_EQ(h.Notes.back().Code, ncThreadEnds);
  EXPECT_TRUE(server.WaitClientLeft(1));
  // The worker never says goodbye.
  EXPECT_THAT(server.Commands(), Not(Contains("QUIT")));
}

// With Idletimeout 0 the idle wait never ends the worker, and a keep-alive every 60 ms is the only
// traffic; the server's handler answers NOOP alone.
TEST(WorkerJobs, TheMainConnectionIdlesForEverWithKeepAlives) {
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().ServeReplies([](const std::string& command) -> std::optional<std::string> {
        if (command == "NOOP") return "200 NOOP ok";
        return std::nullopt;
      }));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.Idletimeout = 0;
  h.Timings.KeepAliveMs = 60;
  h.Start();
  // Three keep-alives at 60 ms each take about 180 ms, well inside the default 5000 ms of
  // RunUntil.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncKeepAlive) >= 3; }));
  EXPECT_FALSE(h.Worker().Ended());
  const int keepAlive = h.IndexOf(ncKeepAlive);
  // Searching from the first keep-alive note finds the command that keep-alive sent, not one sent
  // during log-on.
  const int sent = h.IndexOf(ncCommandSent, keepAlive);
  ASSERT_GT(sent, keepAlive);
  EXPECT_EQ(h.Notes[sent].LastCommand, "NOOP");
  EXPECT_EQ(h.Notes[h.IndexOf(ncResponse, sent)].LastResponse, "200 NOOP ok");
  EXPECT_EQ(server.Failures(), std::vector<std::string>());
}

// The harness hands over the change of directory at the first request for work; the worker runs it
// and then asks again.
TEST(WorkerJobs, AJobGivenOnRequestRunsAtOnceAndTheWorkerAsksAgain) {
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().On("CWD pub", "250 Okay").On("PWD", "257 \"/home/ftp/pub\"").StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkChangeDir, "pub");
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
  const int changed = h.IndexOf(ncDirChanged);
  EXPECT_EQ(h.Notes[changed].JobKind, jkIdle);  // cleared before the handler runs
  // Starting the search at the ncDirChanged note skips the request that fetched the job, so only a
  // request made after the job counts.
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, changed));
  // The "/home/ftp/pub" from the PWD reply is stored with the path delimiter appended.
  EXPECT_EQ(worker.Report().CurrentDir, "/home/ftp/pub/");
  EXPECT_EQ(server.WaitDone(), "");
}

// Kind 200 matches no job kind: the worker disconnects and ends, and it does not report an abend.
TEST(WorkerJobs, AnUnknownKindEndsTheWorker) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(200);
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_GE(h.IndexOf(ncDisconnected), 0);
  EXPECT_EQ(h.Count(ncAbend), 0);
}

// The worker is built but never started, so AssignJob can be checked on its own through the Job it
// fills in.
TEST(WorkerJobs, AssignJobIsIgnoredWhileBusyAndCompletesDirectoriesOnceTheDelimiterIsKnown) {
  TFTPServerInfo info;
  TInboxOwner owner([](int, TDrelm&, TFTPJob*) {});
  TDrelm worker(&info, &owner, FastTimings());  // never started

  TFTPJob job;
  job.Kind = jkDownload;
  job.RemoteDir = "/pub";
  job.LocalDir = "/home/me/in";
  job.FileName = "a.zip";
  job.SetServerInfo(&info);
  worker.AssignJob(job);
  EXPECT_EQ(worker.Job.Kind, jkDownload);
  EXPECT_EQ(worker.Job.RemoteDir, "/pub");  // delimiter not known yet
  EXPECT_EQ(worker.Job.LocalDir, "/home/me/in");
  // The caller's job and the worker's copy each hold a reference on the same server info.
  EXPECT_EQ(info.JobRefs, 2);  // the caller keeps its own job

  TFTPJob other;
  other.Kind = jkList;
  other.FileName = "other";
  // The worker's Job still has kind jkDownload, so this job is refused and the first one stays in
  // place.
  worker.AssignJob(other);
  EXPECT_EQ(worker.Job.Kind, jkDownload);
  EXPECT_EQ(worker.Job.FileName, "a.zip");

  // Setting the kind back to jkIdle by hand frees the worker to take a job again.
  worker.Job.Kind = jkIdle;
  worker.EditProgressBeforeStart().PathDelimiter = '\\';
  job.RemoteDir = "C:\\pub";
  worker.AssignJob(job);
  // Once the delimiter is known as '\\', the remote folder gains a trailing backslash and the
  // local folder a trailing '/'.
  EXPECT_EQ(worker.Job.RemoteDir, "C:\\pub\\");
  EXPECT_EQ(worker.Job.LocalDir, "/home/me/in/");
  job.RemoteDir = "";
  job.LocalDir = "";
  worker.Job.Kind = jkIdle;
  // Empty folders stay empty rather than becoming a lone delimiter.
  worker.AssignJob(job);
  EXPECT_EQ(worker.Job.RemoteDir, "");
  EXPECT_EQ(worker.Job.LocalDir, "");
  // An accepted job leaves a wake-up pending; with no thread started, nothing has taken it.
  EXPECT_TRUE(worker.WakePending());
}

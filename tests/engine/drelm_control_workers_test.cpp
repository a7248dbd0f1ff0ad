// Workers besides the main connection: asking for jobs, the two event
// columns, the thread limit on failed log-ons, their end and the accounts they
// leave, and moving the main connection between workers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/worker_state.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Two entries of a Unix-style listing: a directory, and a 10485760-byte file whose name contains a
// blank, so the name has to be taken whole from its column.
const char* const kListing =
    "drwxr-xr-x   2 ftp      ftp          4096 Nov 20  2019 incoming\r\n"
    "-rw-r--r--   1 ftp      ftp      10485760 Nov 20  2019 big file.iso\r\n";

// The command argument has to equal the controller's LISTcmd, because the script answers only the
// exact text it is given; the test that sets LISTcmd to "LIST -l" passes the same text here.
TFtpScript ListingAfterLogOn(const std::string& listCommand = "LIST") {
  // After the standard log-on, the script expects a PORT, answers TYPE A and the list command, and
  // sends kListing over the data connection. It closes that connection before the 226 reply and
  // then stays silent, so the connection remains open.
  return StandardLogOn()
      .ExpectPort()
      .On("TYPE A", "200 Type set to A")
      .On(listCommand, "150 Here comes the listing")
      .SendData(kListing)
      .CloseData()
      .Reply("226 Transfer complete")
      .StaySilent();
}

// Opens the main connection to the scripted server; the other workers in these tests are started
// on an account instead.
void Connect(TControlHarness& h, const TScriptedFtpServer& server) {
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Connect();
}

}  // namespace

TEST(DrelmControlWorkers, AWorkerAsksForJobsAndTakesOneGivenInTheHandler) {
  TScriptedFtpServer server;
  // The script knows only CWD pub and PWD, so a job other than this change of directory would
  // leave it unfinished.
  server.AddConnection(
      StandardLogOn().On("CWD pub", "250 Okay").On("PWD", "257 \"/home/ftp/pub\"").StaySilent());
  server.Start();
  TControlHarness h;
  // The account that the worker and the job share; SetServerInfo below ties the job to it as well.
  TFTPServerInfo* info = h.AddAccount(server.Port());
  TFTPJob job;
  job.Kind = jkChangeDir;
  job.FileName = "pub";
  job.SetServerInfo(info);
  int asked = 0;
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    // Only the first OnNeedJob gets the job; later asks are left unanswered, so the worker stays
    // idle.
    if (note.Name == "OnNeedJob" && ++asked == 1) worker.AssignJob(job);
  };
  TDrelm* worker = h.Control.StartThread(info);
  ASSERT_NE(worker, nullptr);
  // Starting a worker on an account counts one thread reference on it.
  EXPECT_EQ(info->ThreadRefs, 1);
  EXPECT_TRUE(h.Control.IsThread(worker));
  EXPECT_FALSE(h.Control.Connected());  // a started worker is not the main connection
  // A second ask for work means the change of directory has run to its end.
  ASSERT_TRUE(h.RunUntil([&] { return asked >= 2; }));
  // An empty text from WaitDone is the sign that the script ran exactly as written.
  EXPECT_EQ(server.WaitDone(), "");
  // The path from the PWD reply "/home/ftp/pub" is stored with a trailing slash.
  EXPECT_EQ(worker->Report().CurrentDir, "/home/ftp/pub/");
  EXPECT_EQ(info->Address, "127.0.0.1");  // filled for every worker
  // Only the events of the "other workers" column.
  EXPECT_THAT(h.MilestonesOf(worker), ElementsAre());
  EXPECT_GT(h.Count("OnResponse", worker), 0);
  // IndexOf returns the first matching event, so the first command this worker sent was the
  // log-on's USER line.
  EXPECT_EQ(h.Events[static_cast<std::size_t>(h.IndexOf("OnSendCommand", worker))].LastCommand,
            "USER anonymous");
}

TEST(DrelmControlWorkers, AnHttpJobGivenToStartThreadIsInPlaceBeforeTheWorkerRuns) {
  TScriptedFtpServer server;
  // The fallback script answers any connection, so a log-on attempt would be accepted and would
  // show up in Commands.
  server.SetFallbackConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* info = h.AddAccount(server.Port());
  TFTPJob fetch;
  fetch.Kind = jkDownload;
  // jfHTTP sends the download through HTTP retrieval instead of FTP.
  fetch.Flags = jfHTTP;
  fetch.RemoteDir = "/";
  fetch.FileName = "index.html";
  fetch.SetServerInfo(info);
  TDrelm* worker = h.Control.StartThread(info, &fetch);
  // The worker takes the HTTP road from its first step: it never logs on
  // over FTP and never asks for work.
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", worker));
  EXPECT_THAT(server.Commands(), Not(Contains("USER anonymous")));
  EXPECT_EQ(h.Count("OnNeedJob"), 0);
  // The job object stays alive in the test, so one reference remains after the worker's own copy
  // is released.
  EXPECT_EQ(info->JobRefs, 1);  // the caller's job; the worker's copy let go at its end
}

TEST(DrelmControlWorkers, OnDirListIsForTheMainConnectionAndOnResponseForEveryWorker) {
  TScriptedFtpServer server;
  // Two identical connections: one for the main connection and one for the worker started later.
  server.AddConnection(ListingAfterLogOn("LIST -l"), 2);
  server.Start();
  TControlHarness h;
  // This must match the list command in the script, or the server would not answer the listing.
  h.Control.LISTcmd = "LIST -l";
  Connect(h, server);
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));
  // The main connection lists first; the second worker gets its own listing through the handler.
  h.Control.ListDir();

  TFTPJob list;
  list.Kind = jkList;
  list.RemoteDir = "/home/ftp/";
  bool given = false;
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    if (note.Name == "OnNeedJob" && !given) {
      worker.AssignJob(list);
      given = true;
    }
  };
  TDrelm* other = h.Control.StartThread(h.Control.ServerInfo());
  // Index 0 holds the main connection, and started workers follow in order.
  EXPECT_EQ(h.Control.Threads(0), main);
  EXPECT_EQ(h.Control.Threads(1), other);
  EXPECT_EQ(h.Control.ServerInfo()->ThreadRefs, 2);
  ASSERT_TRUE(
      h.RunUntil([&] { return other->Progress().State == wsIdle && given && h.Count("OnDirList") == 1; }));
  // The worker asks again only once its list job is over, so the counts below are final.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count("OnNeedJob", other) >= 2; }));  // its listing is over
  EXPECT_EQ(server.WaitDone(), "");

  // Both workers fill DirList, but only the main connection raises OnDirList.
  EXPECT_EQ(h.Count("OnDirList"), 1);
  EXPECT_EQ(h.Count("OnDirList", main), 1);
  EXPECT_EQ(main->Report().DirList.size(), 3u);
  EXPECT_EQ(other->Report().DirList.size(), 3u);
  EXPECT_GT(h.Count("OnResponse", main), 0);
  EXPECT_GT(h.Count("OnResponse", other), 0);
  // A single OnLogin and OnConnect, both from the main connection: the second worker logs on
  // without raising either.
  EXPECT_EQ(h.Count("OnLogin"), 1);
  EXPECT_EQ(h.Count("OnConnect"), 1);
}

TEST(DrelmControlWorkers, ListDirWhileTheMainConnectionIsBusyHasNoEffect) {
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().On("CWD pub", "250 Okay").On("PWD", "257 \"/home/ftp/pub\"").StaySilent());
  server.Start();
  TControlHarness h;
  Connect(h, server);
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));
  h.Control.ChangeDir("pub");
  // ListDir is ignored while the change of directory is still in hand; it is not queued to run
  // afterwards.
  h.Control.ListDir();  // the directory change is still in hand
  // The lambda lets an EXPECT stand beside a returned value; a failed wait gives -1, which the
  // ASSERT_GE that follows catches.
  const int changed = [&] {
    EXPECT_TRUE(h.RunUntilEvent("OnChangeDir", main));
    return h.IndexOf("OnChangeDir", main);
  }();
  ASSERT_GE(changed, 0);
  // Idle again, and not listing: the state change that follows the
  // directory change is to idle.
  ASSERT_TRUE(h.RunUntil([&] {
    // The third argument makes the search begin at the OnChangeDir event, so this finds the first
    // state change after it.
    const int next = h.IndexOf("OnChange", main, static_cast<std::size_t>(changed));
    return next >= 0 && h.Events[static_cast<std::size_t>(next)].State == wsIdle;
  }));
  EXPECT_EQ(server.WaitDone(), "");
  // Without TYPE A no listing was ever started.
  EXPECT_THAT(server.Commands(), Not(Contains("TYPE A")));
  EXPECT_EQ(h.Count("OnDirList"), 0);
  EXPECT_EQ(h.Control.RemoteDir(), "/home/ftp/pub/");
}

TEST(DrelmControlWorkers, AFailedLogOnAttemptEndsAWorkerBeyondMaxThreads) {
  // attempts is the number of connections the refused worker makes; givesUp says whether it raises
  // OnJobNoLogin.
  struct TCase {
    std::uint16_t maxThreads;
    std::size_t attempts;
    bool givesUp;
  };
  // Three workers: two logged on, one that is refused and may retry once.
  for (const TCase c : {TCase{2, 1, false}, TCase{3, 2, true}}) {
    SCOPED_TRACE("MaxThreads " + std::to_string(c.maxThreads));
    TScriptedFtpServer good;
    good.AddConnection(StandardLogOn().StaySilent(), 2);
    good.Start();
    TScriptedFtpServer refusing;
    // Every connection to this server is refused with 421.
    refusing.SetFallbackConnection(TFtpScript().Reply("421 Too many users").StaySilent());
    refusing.Start();
    TControlHarness h;
    h.Control.MaxThreads = c.maxThreads;
    TFTPServerInfo* goodInfo = h.AddAccount(good.Port());
    TFTPServerInfo* refusedInfo = h.AddAccount(refusing.Port(), "someone");
    refusedInfo->ConRetries = 2;
    h.Control.StartThread(goodInfo);
    h.Control.StartThread(goodInfo);
    // Both good workers have to be logged on and asking before the refused one starts, so that
    // they count against MaxThreads.
    ASSERT_TRUE(h.RunUntil([&] { return h.Count("OnNeedJob") >= 2; }));
    TDrelm* refused = h.Control.StartThread(refusedInfo);
    ASSERT_TRUE(h.RunUntilEvent("OnEndThread", refused));
    EXPECT_EQ(refusing.ConnectionCount(), c.attempts);
    EXPECT_EQ(h.Count("OnJobNoLogin", refused), c.givesUp ? 1 : 0);
    EXPECT_EQ(h.Count("OnNoLogin"), 0);
    EXPECT_EQ(h.Control.ThreadCount(), 2);
    // Only the good account is left, at index 0, after the refused one is released.
    EXPECT_EQ(h.Control.ServerInfoCount(), 1);  // the refused account is released
    EXPECT_EQ(h.Control.ServerInfos(0), goodInfo);
  }
}

TEST(DrelmControlWorkers, AnEndingWorkerRaisesOnEndThreadThenOnChangeAndReleasesItsAccount) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* info = h.AddAccount(server.Port(), "anonymous", /*idleTimeout=*/2);  // 40 ms
  int countsAtEnd = -1;
  int accountsAtEnd = -1;
  // The handler records the counts at the moment OnEndThread is raised; zero for both shows the
  // worker and its account were already removed before the event.
  h.React = [&](const TEventNote& note, TDrelm&, TFTPJob*) {
    if (note.Name != "OnEndThread") return;
    countsAtEnd = h.Control.ThreadCount();
    accountsAtEnd = h.Control.ServerInfoCount();
  };
  TDrelm* worker = h.Control.StartThread(info);
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", worker));
  ASSERT_TRUE(h.RunUntil([&] { return h.Events.back().Name == "OnChange"; }));
  const auto end = static_cast<std::size_t>(h.IndexOf("OnEndThread", worker));
  // Exactly two events close the worker's life: OnEndThread and then a single OnChange.
  ASSERT_EQ(h.Events.size(), end + 2);
  EXPECT_EQ(h.Events[end + 1].Worker, worker);
  EXPECT_EQ(countsAtEnd, 0);
  EXPECT_EQ(accountsAtEnd, 0);
  EXPECT_FALSE(h.Control.IsThread(worker));
  EXPECT_TRUE(server.WaitClientLeft(1));
}

TEST(DrelmControlWorkers, AnAccountOfAQueuedJobOutlivesItsLastWorkerUntilReleased) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* info = h.AddAccount(server.Port(), "anonymous", /*idleTimeout=*/2);
  // A queued job holds a job reference on the account, which keeps the account listed after its
  // last worker ends.
  auto queued = std::make_unique<TFTPJob>();
  queued->Kind = jkDownload;
  queued->FileName = "later.zip";
  queued->SetServerInfo(info);
  EXPECT_EQ(info->JobRefs, 1);
  TDrelm* worker = h.Control.StartThread(info);
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", worker));
  ASSERT_EQ(h.Control.ServerInfoCount(), 1);
  EXPECT_EQ(h.Control.ServerInfos(0), info);
  EXPECT_EQ(info->ThreadRefs, 0);
  // The account can still be found by address, user and port while only the job refers to it.
  EXPECT_EQ(h.Control.FindServerInfo("127.0.0.1", "anonymous", server.Port()), info);
  // The queue row goes: its job first, then the release.
  queued.reset();
  h.Control.ReleaseServerInfo(info);
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
}

TEST(DrelmControlWorkers, AThrowingHandlerDoesNotDisturbTheWorker) {
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().On("CWD pub", "250 Okay").On("PWD", "257 \"/home/ftp/pub\"").StaySilent());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* info = h.AddAccount(server.Port(), "anonymous", /*idleTimeout=*/2);
  TFTPJob job;
  job.Kind = jkChangeDir;
  job.FileName = "pub";
  bool given = false;
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    if (note.Name == "OnNeedJob" && !given) {
      given = true;
      worker.AssignJob(job);
    }
    // Every event's handler throws, including the one that has just assigned the job.
    throw std::runtime_error("handler failure");  // every handler fails
  };
  TDrelm* worker = h.Control.StartThread(info);
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", worker));
  EXPECT_EQ(server.WaitDone(), "");  // the job ran: CWD and PWD
  // The worker is gone once its end is handled; only its events remain.
  EXPECT_EQ(h.Events.back().Name, "OnChange");  // after a failing OnEndThread
  EXPECT_EQ(h.Control.ThreadCount(), 0);
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
}

TEST(DrelmControlWorkers, ReleaseMainThreadActsOnlyOnAnIdleMainConnection) {
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().On("CWD pub", "250 Okay").On("PWD", "257 \"/home/ftp/pub\"").StaySilent());
  server.Start();
  TControlHarness h;
  Connect(h, server);
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));

  // Busy with a directory change: nothing happens.
  bool triedWhileBusy = false;
  // Asks for the release while CWD pub is being sent, which is while the main connection is busy.
  h.React = [&](const TEventNote& note, TDrelm&, TFTPJob*) {
    if (note.Name == "OnSendCommand" && note.LastCommand == "CWD pub") {
      h.Control.ReleaseMainThread();
      triedWhileBusy = true;
    }
  };
  h.Control.ChangeDir("pub");
  ASSERT_TRUE(h.RunUntilEvent("OnChangeDir", main));
  EXPECT_TRUE(triedWhileBusy);
  EXPECT_EQ(h.Control.MainThread(), main);
  EXPECT_EQ(h.Count("OnDisconnect"), 0);
  // Cleared so that later events do not call ReleaseMainThread again.
  h.React = nullptr;

  // Idle: it fires OnDisconnect and goes on as a worker that asks for work.
  ASSERT_TRUE(h.RunUntil([&] { return main->Progress().State == wsIdle; }));
  const std::size_t before = h.Events.size();
  // On an idle main connection the release raises OnDisconnect before returning, which adds
  // exactly one event.
  h.Control.ReleaseMainThread();
  EXPECT_FALSE(h.Control.Connected());
  ASSERT_EQ(h.Events.size(), before + 1);
  EXPECT_EQ(h.Events.back().Name, "OnDisconnect");
  EXPECT_EQ(h.Events.back().Worker, main);
  // Searching from before, the former main connection asks for work as an ordinary worker.
  ASSERT_TRUE(h.RunUntilEvent("OnNeedJob", main, before));
  EXPECT_TRUE(h.Control.IsThread(main));
  EXPECT_FALSE(main->Ended());
}

TEST(DrelmControlWorkers, MakeMainThreadAndDropMainThreadMoveTheMainConnection) {
  TScriptedFtpServer server;
  server.AddConnection(ListingAfterLogOn());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* info = h.AddAccount(server.Port(), "anonymous", /*idleTimeout=*/2);  // 40 ms
  TDrelm* worker = nullptr;
  h.React = [&](const TEventNote& note, TDrelm& sender, TFTPJob*) {
    // Only the first ask that finds no main connection promotes the worker.
    if (note.Name == "OnNeedJob" && !h.Control.Connected()) {
      sender.Controls().ReuseWhenDone = true;
      h.Control.MakeMainThread(&sender);
    }
  };
  worker = h.Control.StartThread(info);
  ASSERT_TRUE(h.RunUntil([&] { return h.Control.Connected(); }));
  EXPECT_EQ(h.Control.MainThread(), worker);
  EXPECT_EQ(h.Control.ServerInfo(), info);
  // Becoming the main connection clears the idle time-out and ReuseWhenDone.
  EXPECT_EQ(worker->Controls().IdleTimeout, 0);
  EXPECT_FALSE(worker->Controls().ReuseWhenDone);
  h.React = nullptr;

  // As the main connection it outlives its idle time-out and lists for the user.
  h.Control.ListDir();
  ASSERT_TRUE(h.RunUntilEvent("OnDirList", worker));
  EXPECT_EQ(h.Control.RemoteDir(), "/home/ftp/");
  // 200 ms pass with no end, well beyond the account's idle time-out.
  EXPECT_FALSE(h.RunUntilEvent("OnEndThread", worker, 0, 200));

  const std::size_t before = h.Events.size();
  // Dropping raises no event; the worker stays a thread and RemoteDir is emptied.
  h.Control.DropMainThread();
  EXPECT_FALSE(h.Control.Connected());
  EXPECT_EQ(h.Events.size(), before);  // no event
  EXPECT_TRUE(h.Control.IsThread(worker));
  EXPECT_EQ(h.Control.RemoteDir(), "");
}

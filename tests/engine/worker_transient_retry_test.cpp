// Transient failures of downloads and of a walk's listings: the worker logs on
// again on a new connection after a short pause and tries again, so that the
// file arrives whole; refusals of the file fail at once, and the retries end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ftp_strings.h"
#include "engine/transient_failure.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"
#include "transport/socket_exception.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// A worker that retries three times with pauses of a few milliseconds.
void UseRetries(TWorkerHarness& h, int retries = 3) {
  // The first pause of 1 ms is what the download test's response "trying again on a new connection
  // in 1 ms, retry 1 of 3" expects. The largest pause of 4 ms keeps any further retry short.
  h.Timings.TransientPauseMs = 1;
  h.Timings.MostTransientPauseMs = 4;
  // The retry count goes into the worker's own settings through BeforeStart, not into Timings.
  // retries is captured by value because the lambda runs when the harness starts the worker, after
  // UseRetries has returned.
  h.BeforeStart = [retries](TDrelm& worker) { worker.EditSettings().TransientRetries = retries; };
}

// The script is taken by value, gets the passive or active data connection step added, and is
// returned, so callers can keep chaining On, Expect and the rest onto the result.
TFtpScript DataConnection(TFtpScript script, bool passive) {
  if (passive)
    script.ExpectPasv();
  else
    script.ExpectPort();
  return script;
}

// Ends with StaySilent and not CloseControl: after the 226 the control connection stays open. The
// only drops these tests script are the failures they mean to cause.
TFtpScript WholeDownload(TFtpScript script, bool passive, const std::string& content) {
  return DataConnection(std::move(script), passive)
      .On("RETR /pub/f", "150 Here it comes")
      .SendData(content)
      .CloseData()
      .Reply("226 Done")
      .StaySilent();
}

}  // namespace

// Only the 4xx codes 421, 425, 426, 450 and 451 count as passing, plus a 500 whose text starts
// with "OOPS"; a plain 500 and any other 5xx stay final. Replies that are no three-digit code
// ("42", "4x1 odd", the empty reply) are never transient.
TEST(TransientFailure, RepliesThatTellOfAPassingFailure) {
  struct Case {
    const char* reply;
    bool transient;
  } cases[] = {
      {"421 Too many connections", true},
      {"425 Can't open data connection", true},
      {"426 Connection closed; transfer aborted", true},
      {"450 File busy", true},
      {"451 Local error", true},
      {"500 OOPS: vsf_sysutil_bind", true},
      {"500 Unknown command", false},
      {"550 No such file", false},
      {"553 Not allowed", false},
      {"530 Not logged in", false},
      {"226 Done", false},
      {"150 Opening", false},
      {"42", false},
      {"4x1 odd", false},
      {"", false},
  };
  // Streaming c.reply names the failing row, since one test covers the whole table.
  for (const auto& c : cases) EXPECT_EQ(IsTransientReply(c.reply), c.transient) << c.reply;
}

// The exception kind decides first. A socket exception or a closed connection is transient
// whatever the last reply was. fsPASVFailed is transient only when the reply is the 500 OOPS form.
// A full disk or a local std::runtime_error stays final even after a 150 or 213.
TEST(TransientFailure, SocketFailuresAndAClosedConnectionAreTransientLocalOnesAreNot) {
  EXPECT_TRUE(IsTransientFailure(drelm::transport::ESocketException("connection reset by peer"), "150 Go"));
  EXPECT_TRUE(IsTransientFailure(EDrelmException(fsConnectionClosed), "227 Entering"));
  EXPECT_TRUE(IsTransientFailure(EDrelmException(fsPASVFailed), "500 OOPS: no port"));
  EXPECT_FALSE(IsTransientFailure(EDrelmException(fsPASVFailed), "500 Unknown command"));
  EXPECT_FALSE(IsTransientFailure(EDrelmException(fsDiskFull), "150 Here it comes"));
  EXPECT_FALSE(IsTransientFailure(std::runtime_error("cannot open local file"), "213 100"));
}

// The pause doubles with each retry from the base and is capped at the most. With base 250 and
// most 4000: retry 0 gives 250, 1 gives 500, 3 gives 2000, 4 gives 250·16 = 4000, which is exactly
// the cap. Retry 1000 still gives 4000 and does not overflow, and a base of 0 stays 0 however many
// retries.
TEST(TransientFailure, PausesGrowAndStopAtTheMost) {
  EXPECT_EQ(TransientRetryPauseMs(0, 250, 4000), 250);
  EXPECT_EQ(TransientRetryPauseMs(1, 250, 4000), 500);
  EXPECT_EQ(TransientRetryPauseMs(3, 250, 4000), 2000);
  EXPECT_EQ(TransientRetryPauseMs(4, 250, 4000), 4000);
  EXPECT_EQ(TransientRetryPauseMs(1000, 250, 4000), 4000);
  EXPECT_EQ(TransientRetryPauseMs(2, 0, 4000), 0);
}

// Each case breaks the first connection in its own way. The second connection is a RelogOn
// followed by a whole download. Every case runs in both passive and active mode, so 8 runs in all.
TEST(WorkerTransientRetry, AFileArrivesWholeAfterEachKindOfTransientFailureInBothModes) {
  const std::string content = PatternBytes(30000, 3);
  struct Case {
    const char* name;
    std::function<TFtpScript(bool passive)> failing;
  } cases[] = {
      {"500 OOPS to PASV or PORT, then the session dropped",
       [](bool passive) {
         // The 500 OOPS is the answer to the data connection command itself, so no RETR is ever
         // sent on this connection.
         TFtpScript script = StandardLogOn();
         if (passive)
           script.Expect("PASV");
         else
           script.ExpectPrefix("PORT ");
         return script.Reply("500 OOPS: vsf_sysutil_bind").CloseControl();
       }},
      {"425 to RETR",
       [](bool passive) {
         return DataConnection(StandardLogOn(), passive).On("RETR /pub/f", "425 Can't open data connection");
       }},
      {"the control connection dropped after RETR",
       [](bool passive) {
         return DataConnection(StandardLogOn(), passive).Expect("RETR /pub/f").CloseControl();
       }},
      {"421 to RETR and the session dropped",
       [](bool passive) {
         return DataConnection(StandardLogOn(), passive)
             .On("RETR /pub/f", "421 Service not available")
             .CloseControl();
       }},
  };
  // Each case and mode gets a fresh server, folder and harness, so connection counts and notes
  // never carry over between runs.
  for (const auto& c : cases) {
    for (bool passive : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (passive ? ", passive" : ", active"));
      TScriptedFtpServer server;
      // Connections are served in the order they are added: the worker's first connection meets
      // the failure, and its retry meets the whole download.
      server.AddConnection(c.failing(passive));
      server.AddConnection(WholeDownload(RelogOn(), passive, content));
      server.Start();
      TTempFolder folder;
      TWorkerHarness h(server.Host(), server.Port());
      UseDataMode(h, passive);
      UseRetries(h);
      TFTPJob job;
      h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 30000));
      h.Start();
      ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
      EXPECT_EQ(server.WaitDone(), "");
      // Exactly two connections: a single retry was enough, and no further connection was opened
      // after the download ended.
      EXPECT_EQ(server.ConnectionCount(), 2u);
      EXPECT_EQ(h.Count(ncDownloadFailed), 0);
      EXPECT_EQ(ReadFile(folder / "f"), content);
      const auto responses = h.Responses();
      // "1 ms" comes from TransientPauseMs in UseRetries and "of 3" from its default retry count.
      EXPECT_THAT(responses, Contains(HasSubstr("trying again on a new connection in 1 ms, retry 1 of 3")));
      // The worker passes through wsWaitingForLogon while it waits to log on again on the new
      // connection.
      EXPECT_THAT(h.States(), Contains(wsWaitingForLogon));
    }
  }
}

// The retry must go back through the proxy with the same target in USER. In pmUSERLogin mode that
// includes the proxy's own USER and PASS again, before the target's log-on.
TEST(WorkerTransientRetry, ThroughAnFtpProxyTheRetryLogsOnThroughTheProxyAgain) {
  const std::string content = PatternBytes(12000, 7);
  const std::string target = "anonymous@ftp.example.org 2121";
  for (const TProxyMode mode : {pmUSER, pmUSERLogin}) {
    SCOPED_TRACE(mode == pmUSER ? "USER user@host" : "the proxy's own log-on first");
    // The lambda builds a fresh greeting on each call, because each of the two connections needs
    // its own script.
    const auto greeting = [&] {
      TFtpScript script = TFtpScript().Reply("220 Proxy ready");
      if (mode == pmUSERLogin)
        script.On("USER proxyuser", "331 Proxy password").On("PASS proxypw", "230 Proxy ok");
      return script;
    };
    TScriptedFtpServer proxy;
    // No data mode is set in this test, and the scripts expect PORT, so the download runs in
    // active mode. WholeDownload is given false to match.
    proxy.AddConnection(LogOnAfterGreeting(greeting(), target)
                            .ExpectPort()
                            .On("RETR /pub/f", "421 Service not available")
                            .CloseControl());
    proxy.AddConnection(WholeDownload(RelogOnAfterGreeting(greeting(), target), false, content));
    proxy.Start();
    TTempFolder folder;
    // The harness is pointed at the target host and port. Only the proxy, reached through
    // ProxyServer, actually exists.
    TWorkerHarness h("ftp.example.org", 2121);
    UseRetries(h);
    h.Info.UseProxy = true;
    h.Info.Mode = mode;
    // ProxyServer holds host, port, proxy user and proxy password, joined by colons. The last two
    // are the pair the pmUSERLogin greeting expects.
    h.Info.ProxyServer = "127.0.0.1:" + std::to_string(proxy.Port()) + ":proxyuser:proxypw";
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 12000));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
    EXPECT_EQ(proxy.WaitDone(), "");
    EXPECT_EQ(proxy.ConnectionCount(), 2u);
    EXPECT_EQ(h.Count(ncDownloadFailed), 0);
    EXPECT_EQ(ReadFile(folder / "f"), content);
  }
}

// The first connection sends 5000 bytes and then resets the data connection. The second connection
// must be asked to restart at exactly 4936, so the test pins the resume offset the worker chooses.
// The data from 4936 on overlaps what was already sent, and the file must still equal content byte
// for byte.
TEST(WorkerTransientRetry, ABrokenTransferResumesOnTheNewConnection) {
  const std::string content = PatternBytes(20000, 5);
  TScriptedFtpServer server;
  // The 50 ms pause separates the 5000 data bytes from the reset, instead of sending them
  // together.
  server.AddConnection(DataConnection(StandardLogOn(), true)
                           .On("RETR /pub/f", "150 Here it comes")
                           .SendData(content.substr(0, 5000))
                           .Pause(TMillis(50))
                           .ResetData()
                           .Reply("426 Connection reset"));
  server.AddConnection(DataConnection(RelogOn(), true)
                           .On("REST 4936", "350 Restarting at 4936")
                           .On("RETR /pub/f", "150 Here it comes")
                           .SendData(content.substr(4936))
                           .CloseData()
                           .Reply("226 Done")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  UseRetries(h);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 20000));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
  EXPECT_EQ(ReadFile(folder / "f"), content);
}

// A 550 is no passing failure, so the job fails on the first connection and no retry starts.
TEST(WorkerTransientRetry, ARefusedFileFailsAtOnceWithoutANewConnection) {
  TScriptedFtpServer server;
  server.AddConnection(
      DataConnection(StandardLogOn(), true).On("RETR /pub/f", "550 No such file").StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  UseRetries(h);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 100));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  const int failed = h.IndexOf(ncDownloadFailed);
  // Waiting for ncNeedJob from the failure's index on shows that the worker lives on and asks for
  // its next job.
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, failed));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(server.ConnectionCount(), 1u);
  // The error message is the reply text without its 550 code.
  EXPECT_EQ(h.Notes[failed].ErrorMessage, "No such file");
  EXPECT_FALSE(std::filesystem::exists(folder / "f"));
}

// The fallback connection serves any number of connections. AutoReply answers the log-on commands
// in whatever order they come, and every connection ends with a 421 to PASV.
TEST(WorkerTransientRetry, RetriesEndAndTheFailureIsReported) {
  TScriptedFtpServer server;
  server.SetFallbackConnection(TFtpScript()
                                   .Reply("220 Ready")
                                   .AutoReply("USER", "331 Password please")
                                   .AutoReply("PASS", "230 Ok")
                                   .AutoReply("TYPE", "200 Ok")
                                   .AutoReply("REST", "350 Ok")
                                   .AutoReply("SYST", "215 UNIX")
                                   .AutoReply("PWD", "257 \"/\"")
                                   .AutoReply("CWD", "250 Ok")
                                   .Expect("PASV")
                                   .Reply("421 Too many connections")
                                   .CloseControl());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  UseRetries(h, 2);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 100));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  // Two retries: the first try plus 2 gives 3 connections. After the last 421 the failure is
  // reported and no fourth connection is made.
  EXPECT_EQ(server.ConnectionCount(), 3u);  // the first try and two retries
  EXPECT_EQ(h.Count(ncDownloadDone), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "f"));
}

// The pause is set to a minute, so the job can only end through the cancel. React fires on each
// notification and cancels as soon as the state turns to wsWaitingForLogon, which falls inside the
// pause.
TEST(WorkerTransientRetry, ACancelDuringThePauseEndsTheJobAsFailed) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Expect("PASV").Reply("500 OOPS: no port").CloseControl());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  UseRetries(h);
  h.Timings.TransientPauseMs = 60000;  // only the cancel ends it
  h.Timings.MostTransientPauseMs = 60000;
  h.React = [](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncStateChanged && worker.Progress().State == wsWaitingForLogon) worker.Cancel();
  };
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 100));
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Count(ncDownloadFailed), 1);
  // A cancelled job reports the worker's terminated message, not the 500 OOPS that caused the
  // retry.
  EXPECT_EQ(h.Notes[h.IndexOf(ncDownloadFailed)].ErrorMessage, FTPString(fsTerminated));
  // One connection: the cancel ends the job before any new connection is opened.
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

// The walk first enters /pub/tree on the log-on connection, then fails at PASV. The retry's
// RelogOn goes straight back into /pub/tree/ with CWD and repeats the listing there.
TEST(WorkerTransientRetry, AWalkListsAFolderAgainOnANewConnection) {
  const std::string listing =
      "-rw-r--r--   1 ftp ftp 10 Jan 01 2020 a.bin\r\n-rw-r--r--   1 ftp ftp 20 Jan 01 2020 b.bin\r\n";
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .On("CWD /pub/tree", "250 Okay")
                           .On("PWD", "257 \"/pub/tree\"")
                           .Expect("PASV")
                           .Reply("500 OOPS: vsf_sysutil_bind")
                           .CloseControl());
  // AutoReply answers TYPE wherever it falls, since this connection's first listing sets the ASCII
  // type again.
  server.AddConnection(RelogOn("/pub/tree/")
                           .ExpectPasv()
                           .AutoReply("TYPE", "200 Ok")
                           .On("LIST", "150 Here it comes")
                           .SendData(listing)
                           .CloseData()
                           .Reply("226 Done")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  UseRetries(h);
  TFTPJob job;
  // An explore job carries a size of 0, as it fetches no file.
  h.GiveOnNeedJob(MakeTransferJob(job, jkExplore, folder.Path(), "/pub/", "tree", 0));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreDone));
  EXPECT_EQ(server.WaitDone(), "");
  ASSERT_EQ(h.NewJobs.size(), 2u);
  EXPECT_EQ(h.NewJobs[0]->FileName, "a.bin");
  EXPECT_EQ(h.NewJobs[1]->FileName, "b.bin");
  // Each new job records the folder it was found in, with a trailing slash, even though that
  // folder was reached on the retry's connection.
  EXPECT_EQ(h.NewJobs[1]->RemoteDir, "/pub/tree/");
  EXPECT_EQ(h.Count(ncExploreFailed), 0);
}

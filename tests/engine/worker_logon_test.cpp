// Logging on against the scripted server: replies of every shape, password
// masking, authentication failures with retries, refused connections,
// proxies, and the end of a worker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ftp_strings.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace platform = drelm::platform;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// With the standard script the worker goes through the whole log-on and reaches its first request
// for work; the test checks the order of the notes, the figures left in Report and Progress, and
// the exact commands.
TEST(WorkerLogOn, DirectLogOnReportsEachStepAndGoesIdle) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob));
  EXPECT_EQ(server.WaitDone(), "");

  const std::vector<int> codes = h.CodesWithoutStates();
  // The greeting arrives as an ncResponse right after ncConnected, before any command is sent.
  const std::vector<int> expectedStart = {ncConnecting, ncConnected, ncResponse};
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 3), expectedStart);
  EXPECT_LT(h.IndexOf(ncLoggedOn), h.IndexOf(ncNeedJob));
  // The log-on note already shows no job, since the worker has none before its first request.
  EXPECT_EQ(h.Notes[h.IndexOf(ncLoggedOn)].JobKind, jkIdle);
  EXPECT_EQ(worker.Progress().State, wsIdle);
  EXPECT_EQ(worker.Report().CurrentDir, "/home/ftp/");
  EXPECT_EQ(worker.Progress().PathDelimiter, '/');
  EXPECT_EQ(worker.Report().SystemType, "UNIX Type: L8");
  EXPECT_TRUE(worker.Report().RestSupported);
  // REST 1 then REST 0 probes for resume and sets the offset back; RestSupported ends true here,
  // while a 5xx to REST 1 turns it off, as the next test shows.
  EXPECT_THAT(h.SentCommands(),
              ElementsAre("USER anonymous", "PASS *****", "TYPE I", "REST 1", "REST 0", "SYST", "PWD"));
  // The wire carries the real password.
  EXPECT_THAT(server.Commands(), Contains("PASS guest@example.com"));
  EXPECT_THAT(h.States(), Contains(wsConnecting));
}

// Each line of a reply gives one ncResponse, however the bytes are split on the wire, and a reply
// ends only at a line with its own code followed by a space.
TEST(WorkerLogOn, MultiLineRepliesAreOneReplyWithANotificationPerLine) {
  TScriptedFtpServer server;
  // A greeting in several lines, written in pieces; a SYST reply whose
  // continuation lines do not start with digits and one that looks like the
  // end but carries another code.
  server.AddConnection(TFtpScript()
                           .SendInPieces({"220-Welcome\r\n220-to the", " server\r\n", "220 Ready\r\n"})
                           .On("USER anonymous", "230 No password needed")
                           .On("TYPE I", "200 Type set to I")
                           .On("REST 1", "502 Not implemented")
                           .On("REST 0", "502 Not implemented")
                           .Expect("SYST")
                           .ReplyLines({"215-Details follow", " free text", "no digits here",
                                        "230 not the end", "215 UNIX Type: L8"})
                           .On("PWD", "257 \"/\"")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
  EXPECT_EQ(server.WaitDone(), "");
  // "220-to the" and " server" come in separate writes yet form one line, and "230 not the end"
  // inside the 215 reply counts as a plain line because its code is not 215.
  EXPECT_THAT(
      h.Responses(),
      ElementsAre("220-Welcome", "220-to the server", "220 Ready", "230 No password needed",
                  "200 Type set to I", "502 Not implemented", "502 Not implemented", "215-Details follow",
                  " free text", "no digits here", "230 not the end", "215 UNIX Type: L8", "257 \"/\""));
  // 230 to USER logs on without PASS; 5xx to REST 1 means no resume.
  EXPECT_THAT(h.SentCommands(), Not(Contains("PASS *****")));
  EXPECT_FALSE(worker.Report().RestSupported);
  EXPECT_EQ(worker.Report().SystemType, "UNIX Type: L8");
  // A PWD of "/" stays "/"; the delimiter is not added a second time.
  EXPECT_EQ(worker.Report().CurrentDir, "/");
}

// The first connection refuses the password with 530; after the retry delay, the second
// connection, with the standard script, logs on.
TEST(WorkerLogOn, RejectedPasswordFailsTheAttemptThenTheNextAttemptLogsOn) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("USER anonymous", "331 Password please")
                           .On("PASS guest@example.com", "530 Login incorrect")
                           .StaySilent());
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.ConRetries = 3;
  h.Info.RetryDelay = 5;  // 100 ms with the harness's timings
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
  EXPECT_EQ(server.WaitDone(), "");

  const int authFailed = h.IndexOf(ncAuthFailed);
  ASSERT_GE(authFailed, 0);
  const int attemptFailed = h.IndexOf(ncLogonAttemptFailed);
  ASSERT_GT(attemptFailed, authFailed);
  // The failed attempt is reported in state wsAuthFailed with a fixed message, not the server's
  // text.
  EXPECT_EQ(h.Notes[attemptFailed].State, wsAuthFailed);
  EXPECT_EQ(h.Notes[attemptFailed].ErrorMessage, "Invalid username or password");
  EXPECT_THAT(h.States(), Contains(wsWaitingForLogon));
  // The next attempt started only after the retry delay.
  const int nextAttempt = h.IndexOf(ncConnecting, attemptFailed);
  ASSERT_GT(nextAttempt, 0);
  // The check allows 80 ms as the lower bound for the 100 ms retry delay.
  EXPECT_GE(h.Notes[nextAttempt].Tick - h.Notes[attemptFailed].Tick, 80);
  // Exactly two connections: the log-on on the second ends the retries before ConRetries 3 is used
  // up.
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

// No server listens on the port, so each of the three attempts fails at connect with
// ncSocketError.
TEST(WorkerLogOn, RefusedConnectionsAreTriedConRetriesTimesThenGivenUp) {
  TWorkerHarness h("127.0.0.1", UnusedLoopbackPort());
  h.Info.ConRetries = 3;
  h.Info.RetryDelay = 3;  // 60 ms
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Count(ncConnecting), 3);
  EXPECT_EQ(h.Count(ncSocketError), 3);
  EXPECT_EQ(h.Count(ncLogonAttemptFailed), 3);
  EXPECT_EQ(h.Count(ncLogonGivenUp), 1);
  EXPECT_EQ(h.Notes[h.IndexOf(ncSocketError)].ErrorMessage, "no connection");
  // Waits only between the attempts.
  const auto states = h.States();
  // Three attempts need only two waits: 3 - 1 = 2.
  EXPECT_EQ(std::count(states.begin(), states.end(), wsWaitingForLogon), 2);
  const auto codes = h.CodesWithoutStates();
  ASSERT_GE(codes.size(), 3u);
  // After giving up, the worker disconnects and its thread ends, in that order, as the last notes
  // that are not state changes.
  EXPECT_THAT(std::vector<int>(codes.end() - 3, codes.end()),
              ElementsAre(ncLogonGivenUp, ncDisconnected, ncThreadEnds));
  EXPECT_TRUE(h.Worker().Terminated());
}

// ConRetries 1 from the harness makes this one failed attempt the last, so the worker gives up at
// once.
TEST(WorkerLogOn, GreetingOtherThanReadyFailsTheAttempt) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().Reply("421 Too many users").StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Notes[h.IndexOf(ncLogonAttemptFailed)].ErrorMessage, "remote server not ready");
  EXPECT_EQ(h.Count(ncLogonGivenUp), 1);
}

// The first three characters of a reply are read as its code; "Hel" is not a number, and the
// conversion error becomes the attempt's message.
TEST(WorkerLogOn, AReplyWithoutACodeFailsWithTheConversionMessage) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().Reply("Hello there").StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Notes[h.IndexOf(ncLogonAttemptFailed)].ErrorMessage, "'Hel' is not a valid integer value");
}

// The server closes after two continuation lines, before the reply's last line arrives.
TEST(WorkerLogOn, ServerClosingDuringAMultiLineReply) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().ReplyLines({"220-Welcome", "220-more"}).CloseControl());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Notes[h.IndexOf(ncLogonAttemptFailed)].ErrorMessage, "connection closed by server");
}

// In pmUSER the target host, plus its port when that is not 21, travels in the user name sent to
// the proxy; pmUSERLogin first logs on to the proxy with the proxy's own user and password.
TEST(WorkerLogOn, ThroughProxyTheTargetTravelsInTheUserName) {
  struct Case {
    const char* name;
    TProxyMode mode;
    std::uint16_t targetPort;
    std::vector<std::string> expected;
  } cases[] = {
      {"pmUSER on port 2121",
       pmUSER,
       2121,
       {"USER anonymous@ftp.example.org 2121", "PASS *****", "TYPE I", "REST 1", "REST 0", "SYST", "PWD"}},
      {"pmUSER on port 21",
       pmUSER,
       21,
       {"USER anonymous@ftp.example.org", "PASS *****", "TYPE I", "REST 1", "REST 0", "SYST", "PWD"}},
      {"pmUSERLogin",
       pmUSERLogin,
       21,
       {"USER proxyuser", "PASS *****", "USER anonymous@ftp.example.org", "PASS *****", "TYPE I", "REST 1",
        "REST 0", "SYST", "PWD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer proxy;
    TFtpScript script = TFtpScript().Reply("220 Proxy ready");
    if (c.mode == pmUSERLogin)
      script.On("USER proxyuser", "331 Proxy password").On("PASS proxypw", "230 Proxy ok");
    const std::string target = c.expected[c.mode == pmUSERLogin ? 2 : 0].substr(5);
    proxy.AddConnection(LogOnAfterGreeting(script, target).StaySilent());
    proxy.Start();
    // The harness's host and port name the target only; the connection goes to the proxy given in
    // ProxyServer, built below as host, port, user and password separated by colons.
    TWorkerHarness h("ftp.example.org", c.targetPort);
    h.Info.UseProxy = true;
    h.Info.Mode = c.mode;
    h.Info.ProxyServer = "127.0.0.1:" + std::to_string(proxy.Port()) + ":proxyuser:proxypw";
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
    EXPECT_EQ(proxy.WaitDone(), "");
    EXPECT_EQ(h.SentCommands(), c.expected);
  }
}

// A 530 to the proxy's password fails the attempt with a proxy message rather than as
// ncAuthFailed, and the single attempt then ends in giving up.
TEST(WorkerLogOn, ProxyRefusingItsOwnPasswordFailsWithTheProxyText) {
  TScriptedFtpServer proxy;
  proxy.AddConnection(TFtpScript()
                          .Reply("220 Proxy ready")
                          .On("USER proxyuser", "331 Proxy password")
                          .On("PASS wrong", "530 No")
                          .StaySilent());
  proxy.Start();
  TWorkerHarness h("ftp.example.org", 21);
  h.Info.UseProxy = true;
  h.Info.Mode = pmUSERLogin;
  h.Info.ProxyServer = "127.0.0.1:" + std::to_string(proxy.Port()) + ":proxyuser:wrong";
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(h.Notes[h.IndexOf(ncLogonAttemptFailed)].ErrorMessage, "invalid password for proxy server");
  EXPECT_EQ(h.Count(ncAuthFailed), 0);
  EXPECT_EQ(h.Count(ncLogonGivenUp), 1);
}

// "abc" cannot be read as the proxy's port; the conversion error ends the worker as ncAbend before
// any connection is tried.
TEST(WorkerLogOn, ProxyPortThatIsNotANumberEndsTheWorkerAsAnAbend) {
  TWorkerHarness h("ftp.example.org", 21);
  h.Info.UseProxy = true;
  h.Info.Mode = pmUSER;
  h.Info.ProxyServer = "proxy:abc";
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  ASSERT_GE(h.IndexOf(ncAbend), 0);
  EXPECT_EQ(h.Notes[h.IndexOf(ncAbend)].ErrorMessage, "'abc' is not a valid integer value");
  EXPECT_EQ(h.Count(ncConnecting), 0);
}

// The server accepts the connection but never greets, and with the 60 s time-out the read could
// wait that long; Cancel must cut it short.
TEST(WorkerLogOn, CancelEndsAWorkerBlockedOnASilentServerAtOnce) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.Timeout = 60;
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncConnected));
  platform::SleepMs(50);  // let it block in the greeting's read
  const auto start = platform::TickCount();
  h.Worker().Cancel();
  ASSERT_TRUE(h.RunUntilEnded(30000));
  EXPECT_LT(platform::TickCount() - start, 30000);  // not the 60 s of its time-out
  // The blocked read ends with the socket error for a time-out or abort.
  EXPECT_EQ(h.Notes[h.IndexOf(ncSocketError)].ErrorMessage, "operation timed out or aborted");
  EXPECT_EQ(h.Count(ncLogonGivenUp), 0);  // a cancelled log-on stops without giving up
}

// A refused connection with ConRetries 2 leaves the worker in a 100 s wait before its second
// attempt; both a cancel and a new job must end that wait early.
TEST(WorkerLogOn, TheRetryDelayEndsEarlyForAJobOrACancel) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "job");
    TWorkerHarness h("127.0.0.1", UnusedLoopbackPort());
    h.Info.ConRetries = 2;
    h.Info.RetryDelay = 5000;  // 100 s with the harness's timings
    h.Start();
    // The last recorded state is wsWaitingForLogon once the first attempt has failed and the retry
    // delay has begun.
    ASSERT_TRUE(h.RunUntil([&] { return h.States().size() > 0 && h.States().back() == wsWaitingForLogon; }));
    const auto start = platform::TickCount();
    if (cancel) {
      h.Worker().Cancel();
    } else {
      TFTPJob job;
      job.Kind = jkList;
      // The job only ends the wait; the second attempt is refused as well, so the worker gives up
      // and ends.
      h.Worker().AssignJob(job);
    }
    ASSERT_TRUE(h.RunUntilEnded(30000));
    EXPECT_LT(platform::TickCount() - start, 30000);
    // A cancel stops at once; a job only cuts the wait short, and the second
    // attempt is made.
    EXPECT_EQ(h.Count(ncConnecting), cancel ? 1 : 2);
    EXPECT_EQ(h.Count(ncLogonGivenUp), cancel ? 0 : 1);
  }
}

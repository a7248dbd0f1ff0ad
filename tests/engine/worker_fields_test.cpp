// The worker's field groups: what the account puts into a new worker, the
// connections an owner sees in a hand-over, and the rule that settings (and
// a stand-in's report and progress) are changed only before Start.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;

TEST(WorkerFields, ANewWorkerTakesTheAccountsProxyTimeOutAndIdleTimeOut) {
  TFTPServerInfo info;
  info.UseProxy = true;
  info.ProxyServer = "proxy.example,2121,puser,ppass";
  info.Mode = pmUSERLogin;
  info.Timeout = 33;
  info.Idletimeout = 120;
  TInboxOwner owner([](int, TDrelm&, TFTPJob*) {});
  TDrelm worker(&info, &owner, FastTimings());  // never started

  const TWorkerSettings& settings = worker.Settings();
  EXPECT_TRUE(settings.UseProxy);
  EXPECT_EQ(settings.ProxyServer, "proxy.example,2121,puser,ppass");
  EXPECT_EQ(settings.ProxyMode, pmUSERLogin);
  EXPECT_EQ(settings.Timeout, 33);
  // The idle time-out is held in Controls, not in Settings.
  EXPECT_EQ(worker.Controls().IdleTimeout, 120);
  // What the account does not say keeps the program's defaults.
  EXPECT_EQ(settings.ListCommand, "LIST");
  // This value and the walk depth below come from the TWorkerSettings constants, because the
  // account has no field for them.
  EXPECT_EQ(settings.LargeBlockSize, TWorkerSettings::kDefaultLargeBlockSize);
  EXPECT_EQ(settings.MostWalkDepth, TWorkerSettings::kMostWalkDepth);
  EXPECT_TRUE(settings.FreeSpaceQuery);
  // Nothing is connected before the thread has made its sockets.
  EXPECT_FALSE(worker.Connections().has_value());
}

TEST(WorkerFields, TheOwnerSeesTheControlConnectionInAHandOverAndNothingOnceTheWorkerHasEnded) {
  TScriptedFtpServer server;
  // After log-on the server sends nothing more, so the worker stays connected until the cancel.
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  std::optional<TDrelm::TConnectionView> atLogOn;
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncLoggedOn) {
      // This takes a snapshot of the connections during the log-on note, while the control
      // connection is open.
      atLogOn = worker.Connections();
      // The cancel ends the worker, so that Connections can then be checked after the end.
      worker.Cancel();
    }
  };
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  ASSERT_TRUE(atLogOn.has_value());
  EXPECT_EQ(atLogOn->Addr, "127.0.0.1");
  EXPECT_EQ(atLogOn->Host, server.Host());
  // No data connection exists right after log-on, since no transfer or listing has been asked for.
  EXPECT_FALSE(atLogOn->DataConnected);
  // After the worker ends, Connections is empty again.
  EXPECT_FALSE(h.Worker().Connections().has_value());
}

TEST(WorkerFields, ChangingSettingsOrAStandInsReportAfterStartEndsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is compiled out of release builds";
#else
  // The "threadsafe" style is chosen because the worker runs its own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct TCase {
    const char* Operation;
    std::function<void(TDrelm&)> Change;
  };
  const TCase cases[] = {
      {"TDrelm::EditSettings", [](TDrelm& w) { w.EditSettings().ListCommand = "NLST"; }},
      {"TDrelm::EditReportBeforeStart", [](TDrelm& w) { w.EditReportBeforeStart().ErrorMessage = "x"; }},
      {"TDrelm::EditProgressBeforeStart", [](TDrelm& w) { w.EditProgressBeforeStart().Resumed = true; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Operation);
    TScriptedFtpServer server;
    server.AddConnection(StandardLogOn().StaySilent());
    server.Start();
    // Inside EXPECT_DEATH, the change runs on the worker that Start returns, so it is always made
    // after Start.
    const auto changeAfterStart = [&] {
      TWorkerHarness h(server.Host(), server.Port());
      c.Change(h.Start());
    };
    // The message must name the operation used, for example "TDrelm::EditSettings called after the
    // worker was started".
    EXPECT_DEATH(changeAfterStart(), std::string(c.Operation) + " called after the worker was started");
  }
#endif
}

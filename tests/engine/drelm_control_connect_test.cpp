// The controller's main connection: its properties, Connect and its refusals,
// reuse of a known account, Disconnect, and a log-on given up for good.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/worker_state.h"
#include "platform/clock.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

TEST(DrelmControlConnect, ANewControllerHasThePublishedDefaults) {
  TDrelmControl control;
  EXPECT_FALSE(control.UseProxy);
  EXPECT_EQ(control.MaxLogin, 0);
  EXPECT_EQ(control.Idletimeout, 30);
  EXPECT_EQ(control.LISTcmd, "LIST");
  EXPECT_EQ(control.RetryDelay, 5);
  EXPECT_EQ(control.ProxyServer, "");
  EXPECT_EQ(control.HTTPProxyServer, "");
  EXPECT_EQ(control.Mode, pmNone);
  EXPECT_EQ(control.MaxThreads, 16);
  EXPECT_EQ(control.Hostname, "");
  EXPECT_EQ(control.Username, "");
  EXPECT_EQ(control.Password, "");
  EXPECT_EQ(control.Port, 21);
  EXPECT_EQ(control.Timeout, 120);
  EXPECT_EQ(control.ConRetries, 15);
  // Without a main connection there is nothing to show, and nothing to give a job to.
  EXPECT_FALSE(control.Connected());
  EXPECT_EQ(control.ServerInfo(), nullptr);
  EXPECT_EQ(control.RemoteAddr(), "");
  EXPECT_EQ(control.RemoteHost(), "");
  EXPECT_EQ(control.RemoteDir(), "");
  control.ListDir();
  control.ChangeDir("pub");
  control.ReleaseMainThread();
  control.Disconnect();
  EXPECT_EQ(control.ThreadCount(), 0);
  EXPECT_THROW(control.Threads(0), std::out_of_range);
}

TEST(DrelmControlConnect, ConnectRaisesItsThreeRefusalsAndStartsNothing) {
  struct TCase {
    const char* host;
    const char* user;
    const char* password;
    const char* message;
  };
  const TCase cases[] = {
      {"", "anonymous", "secret", "Connect: No Hostname!"},
      {"", "", "", "Connect: No Hostname!"},
      {"127.0.0.1", "", "secret", "Connect: No username or password provided!"},
      {"127.0.0.1", "anonymous", "", "Connect: No username or password provided!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TControlHarness h;
    h.Control.Hostname = c.host;
    h.Control.Username = c.user;
    h.Control.Password = c.password;
    try {
      h.Control.Connect();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_FALSE(h.Control.Connected());
    EXPECT_EQ(h.Control.ThreadCount(), 0);
    EXPECT_EQ(h.Control.ServerInfoCount(), 0);
  }
}

TEST(DrelmControlConnect, ConnectLogsOnTheMainConnectionAndASecondConnectIsRefused) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.LISTcmd = "LIST -al";
  h.Control.HTTPProxyServer = "proxy.example:3128";
  h.Control.Idletimeout = 7;
  h.Control.MaxLogin = 3;
  h.Control.ConRetries = 4;
  h.Control.Connect();
  ASSERT_TRUE(h.Control.Connected());
  TDrelm* main = h.Control.MainThread();
  ASSERT_EQ(h.Control.ThreadCount(), 1);
  EXPECT_EQ(h.Control.Threads(0), main);
  EXPECT_EQ(main->Settings().ListCommand, "LIST -al");
  EXPECT_EQ(main->Settings().HTTPProxy, "proxy.example:3128");
  EXPECT_EQ(main->Controls().IdleTimeout, 0);  // the main connection never idles out

  // A second Connect is refused and leaves the first alone.
  try {
    h.Control.Connect();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Connect: Already connected ?");
  }
  EXPECT_EQ(h.Control.MainThread(), main);
  EXPECT_EQ(h.Control.ThreadCount(), 1);

  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));
  EXPECT_THAT(h.MilestonesOf(main), ElementsAre("OnConnecting", "OnConnect", "OnLogin"));
  EXPECT_TRUE(h.Events[h.IndexOf("OnLogin")].WasMain);
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(server.ConnectionCount(), 1u);

  // The account made from the properties, with the address the connection found.
  ASSERT_EQ(h.Control.ServerInfoCount(), 1);
  TFTPServerInfo* info = h.Control.ServerInfo();
  EXPECT_EQ(info, h.Control.ServerInfos(0));
  EXPECT_EQ(info->Hostname, "127.0.0.1");
  EXPECT_EQ(info->Address, "127.0.0.1");
  EXPECT_EQ(info->Port, server.Port());
  EXPECT_EQ(info->Username, "anonymous");
  EXPECT_EQ(info->Password, "guest@example.com");
  EXPECT_EQ(info->Idletimeout, 7);
  EXPECT_EQ(info->MaxLogin, 3);
  EXPECT_EQ(info->ConRetries, 4);
  EXPECT_EQ(info->RetryDelay, 1);
  EXPECT_EQ(info->Timeout, 5);
  EXPECT_EQ(info->ThreadRefs, 1);
  EXPECT_EQ(h.Control.RemoteAddr(), "127.0.0.1");
  EXPECT_EQ(h.Control.RemoteHost(), "127.0.0.1");
  EXPECT_EQ(h.Control.RemoteDir(), "/home/ftp/");
}

TEST(DrelmControlConnect, AKnownAccountIsReusedWithItsOwnPassword) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  TFTPServerInfo* known = h.AddAccount(server.Port());
  known->Idletimeout = 99;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Password = "changed since";
  h.Control.Connect();
  EXPECT_EQ(h.Control.ServerInfoCount(), 1);
  EXPECT_EQ(h.Control.ServerInfo(), known);
  EXPECT_EQ(known->ThreadRefs, 1);
  ASSERT_TRUE(h.RunUntilEvent("OnLogin"));
  EXPECT_EQ(server.WaitDone(), "");  // the script expects the stored password
  EXPECT_THAT(server.Commands(), Not(Contains("PASS changed since")));
  EXPECT_EQ(known->Idletimeout, 99);
}

TEST(DrelmControlConnect, FindServerInfoMatchesAddressOrHostnameWithPortAndUserExactly) {
  TDrelmControl control;
  auto make = [&](const char* host, const char* address, std::uint16_t port, const char* user) {
    auto info = std::make_unique<TFTPServerInfo>();
    info->Hostname = host;
    info->Address = address;
    info->Port = port;
    info->Username = user;
    return control.AddServerInfo(std::move(info));
  };
  TFTPServerInfo* byName = make("ftp.example.org", "192.0.2.7", 21, "anna");
  TFTPServerInfo* other = make("ftp.example.org", "192.0.2.7", 2121, "anna");
  struct TCase {
    const char* host;
    const char* user;
    std::uint16_t port;
    TFTPServerInfo* expected;
  };
  const TCase cases[] = {
      {"ftp.example.org", "anna", 21, byName},
      {"192.0.2.7", "anna", 21, byName},
      {"192.0.2.7", "anna", 2121, other},
      {"FTP.example.org", "anna", 21, nullptr},
      {"ftp.example.org", "Anna", 21, nullptr},
      {"ftp.example.org", "anna", 990, nullptr},
      {"", "anna", 21, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.user + " " + std::to_string(c.port));
    EXPECT_EQ(control.FindServerInfo(c.host, c.user, c.port), c.expected);
  }
  EXPECT_EQ(control.ServerInfoCount(), 2);
  // Released only when nothing counts it; a pointer no longer listed is left alone.
  byName->JobRefs = 1;
  control.ReleaseServerInfo(byName);
  EXPECT_EQ(control.ServerInfoCount(), 2);
  byName->JobRefs = 0;
  control.ReleaseServerInfo(byName);
  EXPECT_EQ(control.ServerInfoCount(), 1);
  EXPECT_EQ(control.ServerInfos(0), other);
  control.ReleaseServerInfo(byName);
  EXPECT_EQ(control.ServerInfoCount(), 1);
}

TEST(DrelmControlConnect, NewAccountsKeepTheHostInLowerCase) {
  TControlHarness h;
  h.Control.Hostname = "LocalHost";
  h.Control.Port = UnusedLoopbackPort();
  h.Control.Connect();
  ASSERT_NE(h.Control.ServerInfo(), nullptr);
  EXPECT_EQ(h.Control.ServerInfo()->Hostname, "localhost");
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread"));
}

TEST(DrelmControlConnect, DisconnectEndsTheMainConnectionWithOneOnDisconnect) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));
  const std::size_t before = h.Events.size();

  h.Control.Disconnect();
  EXPECT_FALSE(h.Control.Connected());
  EXPECT_EQ(h.Control.ThreadCount(), 0);
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);  // no job and no worker counts it
  ASSERT_EQ(h.Events.size(), before + 1);
  EXPECT_EQ(h.Events.back().Name, "OnDisconnect");
  EXPECT_EQ(h.Events.back().Worker, main);
  EXPECT_FALSE(h.Events.back().WasMain);  // it fires once the worker is no longer the main connection

  // The worker still reports its own end: as an ordinary worker now.
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", main, before));
  EXPECT_EQ(h.Count("OnDisconnect"), 1);
  EXPECT_EQ(h.Events.back().Name, "OnChange");
  EXPECT_TRUE(server.WaitClientLeft(1));
  EXPECT_THAT(server.Commands(), Not(Contains("QUIT")));
  h.Control.Disconnect();  // nothing left to end
  EXPECT_EQ(h.Count("OnDisconnect"), 1);
}

TEST(DrelmControlConnect, TheMainConnectionGivesUpAfterConRetriesWithOnNoLogin) {
  TScriptedFtpServer server;
  const TFtpScript refusing = TFtpScript()
                                  .Reply("220 Ready")
                                  .On("USER anonymous", "331 Password please")
                                  .On("PASS guest@example.com", "530 Login incorrect")
                                  .StaySilent();
  server.AddConnection(refusing, 2);
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.ConRetries = 2;
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", main));
  EXPECT_THAT(h.MilestonesOf(main),
              ElementsAre("OnConnecting", "OnConnect", "OnAuthFail", "OnLoginAttempt",  // first attempt
                          "OnConnecting", "OnConnect", "OnAuthFail", "OnLoginAttempt",  // second attempt
                          "OnNoLogin", "OnDisconnect", "OnEndThread"));
  EXPECT_EQ(h.Count("OnJobNoLogin"), 0);
  EXPECT_FALSE(h.Control.Connected());
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST(DrelmControlConnect, WithoutAnEventLoopHandleNotificationsDrivesTheController) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TDrelmControl control;
  control.WorkerTimings = FastTimings();
  control.Pauses = {0, 0, 0, 5000};
  control.Timeout = 5;
  control.Hostname = server.Host();
  control.Port = server.Port();
  control.Username = "anonymous";
  control.Password = "guest@example.com";
  std::vector<std::string> seen;
  control.OnLogin = [&](TDrelm&) { seen.push_back("OnLogin"); };
  control.OnDisconnect = [&](TDrelm&) { seen.push_back("OnDisconnect"); };
  control.OnEndThread = [&](TDrelm&) { seen.push_back("OnEndThread"); };
  auto driveUntil = [&](std::size_t count) {
    const std::int64_t deadline = drelm::platform::TickCount() + 5000;
    while (seen.size() < count && drelm::platform::TickCount() < deadline) {
      if (control.HandleNotifications() == 0) drelm::platform::SleepMs(1);
    }
    return seen.size() >= count;
  };
  control.Connect();
  ASSERT_TRUE(driveUntil(1));
  control.Disconnect();
  ASSERT_TRUE(driveUntil(3));
  EXPECT_THAT(seen, ElementsAre("OnLogin", "OnDisconnect", "OnEndThread"));
  EXPECT_TRUE(server.WaitClientLeft(1));
}

TEST(DrelmControlConnect, DisconnectBetweenLogOnAttemptsKeepsTheAccountUntilTheWorkerHasEnded) {
  // The worker reads its account (attempt limit, retry delay) right after the
  // handler of a failed attempt returns, though its account has left the list.
  TScriptedFtpServer server;
  server.SetFallbackConnection(TFtpScript().Reply("421 Not now").StaySilent());
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.ConRetries = 5;
  h.React = [&](const TEventNote& note, TDrelm&, TFTPJob*) {
    if (note.Name == "OnLoginAttempt") h.Control.Disconnect();
  };
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", main));
  EXPECT_EQ(h.Count("OnLoginAttempt"), 1);
  EXPECT_EQ(h.Count("OnNoLogin"), 0);  // cancelled, not given up
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

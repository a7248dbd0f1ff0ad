// Stopping: StopAllThreads silences every event and leaves no worker thread,
// and a controller destroyed with workers in any phase ends them cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/worker_state.h"
#include "platform/clock.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace platform = drelm::platform;

TEST(DrelmControlStop, NoEventAfterStopAllThreadsAndNoWorkerThreadLeft) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent(), 3);
  server.Start();
  const int threadsBefore = ProcessThreadCount();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  TDrelm* first = h.Control.StartThread(h.Control.ServerInfo());
  TDrelm* second = h.Control.StartThread(h.Control.ServerInfo());
  ASSERT_TRUE(h.RunUntil([&] {
    return h.Count("OnNeedJob", first) > 0 && h.Count("OnNeedJob", second) > 0 &&
           main->Progress().State == wsIdle;
  }));
  ASSERT_GT(ProcessThreadCount(), threadsBefore);

  const std::size_t before = h.Events.size();
  h.Control.StopAllThreads();
  EXPECT_TRUE(h.Control.Stopping());
  EXPECT_EQ(h.Events.size(), before);  // though each worker reported its disconnection and end
  EXPECT_FALSE(h.Control.Connected());
  EXPECT_EQ(h.Control.ThreadCount(), 0);
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
  for (std::size_t connection = 1; connection <= 3; ++connection)
    EXPECT_TRUE(server.WaitClientLeft(connection));
  // Every worker thread has ended (the server's connection threads end as their clients leave).
  EXPECT_TRUE(h.RunUntil([&] { return ProcessThreadCount() == threadsBefore; }, 3000))
      << ProcessThreadCount() << " threads, " << threadsBefore << " before";
  EXPECT_FALSE(h.RunUntil([&] { return h.Events.size() > before; }, 50));
}

TEST(DrelmControlStop, CancelAllThreadsEndsEveryWorkerWithItsEvents) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent(), 3);
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  TDrelm* first = h.Control.StartThread(h.Control.ServerInfo());
  TDrelm* second = h.Control.StartThread(h.Control.ServerInfo());
  ASSERT_TRUE(h.RunUntil([&] {
    return h.Count("OnNeedJob", first) > 0 && h.Count("OnNeedJob", second) > 0 &&
           main->Progress().State == wsIdle;
  }));
  h.Control.CancelAllThreads();
  // Unlike stopping, cancelling keeps the events: each worker reports its end.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count("OnEndThread") == 3; }));
  EXPECT_EQ(h.Count("OnEndThread", main), 1);
  EXPECT_EQ(h.Count("OnEndThread", first), 1);
  EXPECT_EQ(h.Count("OnEndThread", second), 1);
  EXPECT_EQ(h.Count("OnDisconnect", main), 1);  // its own disconnection, as the main connection
  EXPECT_FALSE(h.Control.Connected());
  EXPECT_EQ(h.Control.ThreadCount(), 0);
  EXPECT_EQ(h.Control.ServerInfoCount(), 0);
  EXPECT_FALSE(h.Control.Stopping());
}

TEST(DrelmControlStop, StopAllThreadsFromAHandlerLeavesTheWorkerItServesToEndAfterwards) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent(), 2);
  server.Start();
  const int threadsBefore = ProcessThreadCount();
  TControlHarness h;
  h.Control.Pauses.WorkerEndLimitMs = 60000;  // waiting for the asking worker would hang the test
  TFTPServerInfo* info = h.AddAccount(server.Port());
  TDrelm* asking = h.Control.StartThread(info);
  TDrelm* second = h.Control.StartThread(info);
  std::int64_t took = -1;
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    // Once both are logged on, so that each leaves its connection at a read.
    if (note.Name != "OnNeedJob" || &worker != asking || took >= 0 || h.Count("OnNeedJob", second) == 0)
      return;
    const std::int64_t start = platform::TickCount();
    h.Control.StopAllThreads();
    took = platform::TickCount() - start;
  };
  ASSERT_TRUE(h.RunUntil([&] { return took >= 0; }));
  EXPECT_LT(took, 30000);  // not the 60 s it would give the asking worker
  EXPECT_EQ(h.Control.ThreadCount(), 0);
  const std::size_t events = h.Events.size();
  // Cancelled, the asking worker ends once its handler has returned.
  EXPECT_TRUE(server.WaitClientLeft(1));
  EXPECT_TRUE(server.WaitClientLeft(2));
  EXPECT_TRUE(h.RunUntil([&] { return ProcessThreadCount() == threadsBefore; }, 3000))
      << ProcessThreadCount() << " threads, " << threadsBefore << " before";
  EXPECT_EQ(h.Events.size(), events);
}

TEST(DrelmControlStop, DestroyingTheControllerEndsWorkersInEveryPhase) {
  enum class TPhase { WaitingInDelivery, IdleWithOneDisconnecting, BlockedInARead };
  const std::pair<TPhase, const char*> phases[] = {
      {TPhase::WaitingInDelivery, "waiting in a delivery nobody handles"},
      {TPhase::IdleWithOneDisconnecting, "idle, the main connection just disconnected"},
      {TPhase::BlockedInARead, "blocked reading a greeting that never comes"},
  };
  for (const auto& [phase, description] : phases) {
    SCOPED_TRACE(description);
    TScriptedFtpServer server;
    if (phase == TPhase::BlockedInARead)
      server.AddConnection(TFtpScript().StaySilent(), 3);
    else
      server.AddConnection(StandardLogOn().StaySilent(), 3);
    server.Start();
    const int threadsBefore = ProcessThreadCount();
    platform::THeadlessEventLoop loop;  // for the waits after the harness is gone
    {
      auto h = std::make_unique<TControlHarness>();
      h->Control.Timeout = 60;  // far beyond the test: only the cancel ends a read
      h->Control.Hostname = server.Host();
      h->Control.Port = server.Port();
      h->Control.Connect();
      TDrelm* first = h->Control.StartThread(h->Control.ServerInfo());
      TDrelm* second = h->Control.StartThread(h->Control.ServerInfo());
      if (phase == TPhase::IdleWithOneDisconnecting) {
        ASSERT_TRUE(h->RunUntil([&] {
          return h->Count("OnNeedJob", first) > 0 && h->Count("OnNeedJob", second) > 0 &&
                 h->Count("OnLogin") == 1;
        }));
        h->Control.Disconnect();
      } else if (phase == TPhase::BlockedInARead) {
        ASSERT_TRUE(h->RunUntil([&] { return server.ConnectionCount() == 3 && h->Count("OnConnect") == 1; }));
        h->RunUntil([] { return false; }, 30);  // every worker is in its read by now
      }
      const std::size_t events = h->Events.size();
      const std::int64_t start = platform::TickCount();
      h->DestroyControl();
      EXPECT_LT(platform::TickCount() - start, 30000);
      EXPECT_EQ(h->Events.size(), events);
    }
    EXPECT_TRUE(loop.RunUntil([&] { return ProcessThreadCount() == threadsBefore; }, 3000))
        << ProcessThreadCount() << " threads, " << threadsBefore << " before";
    // Workers that were still logging on may have dropped a connection before
    // the server's greeting (seen as a failed send); the others left it.
    if (phase != TPhase::WaitingInDelivery) {
      for (std::size_t connection = 1; connection <= 3; ++connection)
        EXPECT_TRUE(server.WaitClientLeft(connection));
    }
  }
}

/*
 * Tests the inbox through which other threads hand tasks to the thread that owns it. Call blocks
 * its caller until the owner runs the task through HandleAll or WaitAndHandle, and the wake handle
 * is ready while tasks wait. The tests check that tasks run in order on the owner's thread, that a
 * throwing task still releases its caller with true, and that Close makes waiting and later calls
 * return false without running their tasks.
 */
#include "platform/sync_inbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/handle_wait.h"

using namespace drelm::platform;

TEST(SyncInbox, CallerBlocksUntilTheOwnerRanTheTask) {
  TSyncInbox inbox;
  std::atomic<int> value{0};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    EXPECT_TRUE(inbox.Call([&] { value = 42; }));
    returned = true;
  });
  // Nothing runs until the owner handles it.
  EXPECT_EQ(WaitForHandle(inbox.WakeHandle(), true, 5000), TWaitResult::Ready);
  // The pause gives a Call that returned too early the time to set the flag.
  SleepMs(20);
  EXPECT_FALSE(returned);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(inbox.HandleAll(), 1);
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(value, 42);
  // Once HandleAll has drained the queue, a zero-time wait on the handle no longer reports it
  // ready.
  EXPECT_EQ(WaitForHandle(inbox.WakeHandle(), true, 0), TWaitResult::TimedOut);
}

TEST(SyncInbox, TasksOfOneCallerRunInOrderOnTheOwnersThread) {
  TSyncInbox inbox;
  std::vector<int> seen;
  const auto owner = std::this_thread::get_id();
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i)
      inbox.Call([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        seen.push_back(i);
      });
  });
  auto deadline = TickCount() + 5000;
  while (seen.size() < 50 && TickCount() < deadline) inbox.WaitAndHandle(100);
  worker.join();
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

TEST(SyncInbox, ATaskThatThrowsStillReleasesItsCaller) {
  TSyncInbox inbox;
  auto call =
      std::async(std::launch::async, [&] { return inbox.Call([] { throw std::runtime_error("x"); }); });
  auto deadline = TickCount() + 5000;
  bool ran = false;
  while (!ran && TickCount() < deadline) {
    try {
      // The task's exception comes out of WaitAndHandle on the owner's side, so catching it also
      // counts as the task having run.
      ran = inbox.WaitAndHandle(50) > 0;
    } catch (const std::runtime_error&) {
      ran = true;
    }
  }
  EXPECT_TRUE(ran);
  EXPECT_TRUE(call.get());
}

TEST(SyncInbox, CloseReleasesWaitingCallersWithoutRunningTheirTasks) {
  TSyncInbox inbox;
  std::atomic<bool> ran{false};
  auto call = std::async(std::launch::async, [&] { return inbox.Call([&] { ran = true; }); });
  EXPECT_EQ(WaitForHandle(inbox.WakeHandle(), true, 5000), TWaitResult::Ready);
  inbox.Close();
  EXPECT_FALSE(call.get());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(inbox.Call([&] { ran = true; }));
  // Close dropped the pending task, so nothing is left to handle.
  EXPECT_EQ(inbox.HandleAll(), 0);
}

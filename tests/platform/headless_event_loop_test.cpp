/*
 * Tests the headless event loop, with TPipe supplying the descriptors. Readable watches are called
 * while data is pending and stop once unwatched, a hang-up counts as readable, and a descriptor
 * closed behind the loop is dropped. Timers fire once or repeat until cancelled. Calls posted from
 * other threads run in order on the loop thread. Quit stops Run and is kept when early. RunUntil
 * gives up at its time-out and may be nested. RunOnce returns whether it dispatched anything.
 */
#include "platform/headless_event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"

using namespace drelm::platform;

namespace {

// Owns both pipe ends. Each Close sets its end to -1 so the destructor closes every end only once.
class TPipe {
 public:
  TPipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    read_ = fds[0];
    write_ = fds[1];
  }
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  int ReadEnd() const { return read_; }
  // An ASSERT in a void member returns only from Put.
  void Put(char c) { ASSERT_EQ(write(write_, &c, 1), 1); }
  std::string Take() {
    char buffer[64];
    // Reads up to 64 bytes. On a hang-up read returns 0, and Take gives an empty string.
    const auto got = read(read_, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }
  void CloseRead() {
    if (read_ >= 0) close(read_);
    read_ = -1;
  }
  void CloseWrite() {
    if (write_ >= 0) close(write_);
    write_ = -1;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace

TEST(HeadlessEventLoop, WatchedDescriptorCallsBackWhileReadableUntilUnwatched) {
  THeadlessEventLoop loop;
  TPipe pipe;
  std::string seen;
  // The callback drains the pipe each time, so every Put yields exactly one more character in
  // seen.
  const TLoopId watch = loop.WatchReadable(pipe.ReadEnd(), [&] { seen += pipe.Take(); });
  EXPECT_FALSE(loop.RunOnce(0));
  pipe.Put('a');
  ASSERT_TRUE(loop.RunUntil([&] { return seen == "a"; }, 2000));
  pipe.Put('b');
  ASSERT_TRUE(loop.RunUntil([&] { return seen == "ab"; }, 2000));

  // After Unwatch the unread 'c' no longer calls back, and RunOnce returns false after waiting its
  // 20 ms.
  loop.Unwatch(watch);
  pipe.Put('c');
  EXPECT_FALSE(loop.RunOnce(20));
  EXPECT_EQ(seen, "ab");
  loop.Unwatch(watch);  // twice is harmless
}

TEST(HeadlessEventLoop, HangUpCountsAsReadableAndAClosedDescriptorIsDropped) {
  THeadlessEventLoop loop;
  TPipe hungUp;
  int hangUps = 0;
  TLoopId watch = 0;
  // The callback removes its own watch from inside itself. The hang-up is therefore reported
  // exactly once.
  watch = loop.WatchReadable(hungUp.ReadEnd(), [&] {
    ++hangUps;
    EXPECT_EQ(hungUp.Take(), "");
    loop.Unwatch(watch);
  });
  hungUp.CloseWrite();
  EXPECT_TRUE(loop.RunOnce(1000));
  EXPECT_EQ(hangUps, 1);

  // A descriptor closed behind the loop's back must not make it spin.
  TPipe closed;
  int calls = 0;
  loop.WatchReadable(closed.ReadEnd(), [&] { ++calls; });
  closed.CloseRead();
  // Neither pass calls back on the closed descriptor.
  EXPECT_FALSE(loop.RunOnce(0));
  const std::int64_t start = TickCount();
  EXPECT_FALSE(loop.RunOnce(30));
  EXPECT_GE(TickCount() - start, 25);  // it waited: nothing ready any more
  EXPECT_EQ(calls, 0);
}

// Both pipes are readable before the first pass. The first callback removes the second watch, and
// the second must then not be called, neither in that pass nor in the next, although its byte is
// still unread.
TEST(HeadlessEventLoop, ACallbackEndingAnotherReadyWatchPreventsItsCall) {
  THeadlessEventLoop loop;
  TPipe first;
  TPipe second;
  int secondCalls = 0;
  TLoopId secondWatch = 0;
  loop.WatchReadable(first.ReadEnd(), [&] {
    first.Take();
    loop.Unwatch(secondWatch);
  });
  secondWatch = loop.WatchReadable(second.ReadEnd(), [&] { ++secondCalls; });
  first.Put('x');
  second.Put('y');
  EXPECT_TRUE(loop.RunOnce(1000));
  EXPECT_FALSE(loop.RunOnce(10));
  EXPECT_EQ(secondCalls, 0);
}

// Timers fire in order of their due time, not their start order. A timer cancelled before it is
// due never fires, and the repeating one cancels itself from its own third call.
TEST(HeadlessEventLoop, TimersFireOnceOrRepeatUntilCancelled) {
  THeadlessEventLoop loop;
  const std::int64_t start = TickCount();
  std::vector<std::string> fired;
  loop.StartTimer(40, false, [&] { fired.push_back("late"); });
  loop.StartTimer(10, false, [&] { fired.push_back("early"); });
  const TLoopId never = loop.StartTimer(20, false, [&] { fired.push_back("cancelled"); });
  loop.CancelTimer(never);
  int ticks = 0;
  TLoopId repeating = 0;
  repeating = loop.StartTimer(5, true, [&] {
    if (++ticks == 3) loop.CancelTimer(repeating);
  });
  ASSERT_TRUE(loop.RunUntil([&] { return fired.size() == 2 && ticks == 3; }, 2000));
  EXPECT_GE(TickCount() - start, 40);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
  // Nothing is left to fire.
  EXPECT_FALSE(loop.RunOnce(30));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(fired.size(), 2u);
}

TEST(HeadlessEventLoop, AWaitEndsWhenTheNextTimerIsDue) {
  THeadlessEventLoop loop;
  bool fired = false;
  loop.StartTimer(20, false, [&] { fired = true; });
  const std::int64_t start = TickCount();
  // -1 means wait without a time limit.
  EXPECT_TRUE(loop.RunOnce(-1));  // no descriptor is ready: the timer ends the wait
  EXPECT_TRUE(fired);
  EXPECT_LT(TickCount() - start, 10000);  // without the timer the wait would never end
}

// 100 calls posted from one thread run in posting order, all on the thread that runs the loop. The
// final posted Quit ends Run.
TEST(HeadlessEventLoop, CallsPostedFromOtherThreadsRunInOrderOnTheLoopThread) {
  THeadlessEventLoop loop;
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> order;
  bool allOnLoopThread = true;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i)
      loop.Post([&, i] {
        order.push_back(i);
        allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
      });
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run();  // blocks until the last posted call quits
  poster.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnLoopThread);
}

TEST(HeadlessEventLoop, QuitFromAnotherThreadEndsRunAndAnEarlyQuitEndsTheNextRun) {
  THeadlessEventLoop loop;
  // A Quit before Run is kept, so this Run returns at once. The later Quit from another thread
  // wakes a Run that is blocked.
  loop.Quit();
  loop.Run();  // returns at once

  std::atomic<bool> ran{false};
  std::thread quitter([&] {
    SleepMs(20);
    ran = true;
    loop.Quit();
  });
  const std::int64_t start = TickCount();
  loop.Run();
  quitter.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(TickCount() - start, 10000);  // without the quit it would run for ever
}

// RunUntil returns false after at least its 50 ms. It rechecks its condition while idle, and it
// can run inside a posted call, where the outer loop's timer still fires.
TEST(HeadlessEventLoop, RunUntilGivesUpAtItsTimeOutAndMayBeNested) {
  THeadlessEventLoop loop;
  const std::int64_t start = TickCount();
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 50));
  const std::int64_t took = TickCount() - start;
  EXPECT_GE(took, 50);
  EXPECT_LT(took, 10000);  // it gives up, where it would otherwise wait for ever

  // A condition on another thread's state is seen without any loop event.
  std::atomic<bool> flag{false};
  std::thread setter([&] {
    SleepMs(20);
    flag = true;
  });
  EXPECT_TRUE(loop.RunUntil([&] { return flag.load(); }, 2000));
  setter.join();

  // A callback that runs the loop itself still sees timers fire.
  bool inner = false;
  bool outerDone = false;
  loop.StartTimer(15, false, [&] { inner = true; });
  loop.Post([&] {
    EXPECT_TRUE(loop.RunUntil([&] { return inner; }, 2000));
    outerDone = true;
  });
  EXPECT_TRUE(loop.RunUntil([&] { return outerDone; }, 2000));
}

// The local directory watcher with a real directory: one change event for a
// burst, none once stopped, changing folders, folders that cannot be watched
// or go away, handlers that change the folder, and nothing left behind.
#include "services/dir_change_notify.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/abort_request.h"
#include "tests/support/temp_folder.h"

namespace drelm::services {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Short intervals: a burst is what happens within 60 ms.
constexpr TDirChangeTimings kTimings{60, 50};

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Handles the notifier's inbox for `ms` milliseconds.
void HandleFor(TDirChangeNotify& notify, std::int64_t ms) {
  const auto start = Clock::now();
  for (std::int64_t left = ms; left > 0; left = ms - MsSince(start)) notify.Inbox().WaitAndHandle(left);
}

// Handles the inbox until `done` holds, at most `ms` milliseconds.
bool HandleUntil(TDirChangeNotify& notify, const std::function<bool()>& done, std::int64_t ms = 3000) {
  const auto start = Clock::now();
  while (!done()) {
    if (MsSince(start) > ms) return false;
    notify.Inbox().WaitAndHandle(20);
  }
  return true;
}

// Waits, without handling anything, until a change waits in the inbox.
bool ChangeIsWaiting(TDirChangeNotify& notify, int ms = 3000) {
  pollfd fd{notify.Inbox().WakeHandle(), POLLIN, 0};
  return poll(&fd, 1, ms) == 1;
}

std::size_t CountEntries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

class DirChangeNotifyTest : public ::testing::Test {
 protected:
  DirChangeNotifyTest() { Renew(kTimings); }

  // A new notifier with these intervals, counting its events.
  void Renew(TDirChangeTimings timings) {
    timings_ = timings;
    notify_ = std::make_unique<TDirChangeNotify>(timings);
    notify_->OnChange = [this](TDirChangeNotify& sender) {
      EXPECT_EQ(&sender, notify_.get());
      ++events_;
    };
  }

  TDirChangeNotify& Notify() { return *notify_; }
  // Waits for one more event (at most a second), then handles the inbox
  // three burst intervals longer; returns the count.
  int EventsAfterSettling() {
    const int before = events_;
    HandleUntil(
        Notify(), [&] { return events_ > before; }, 1000);
    HandleFor(Notify(), 3 * timings_.BurstMs);
    return events_;
  }
  // Handles the inbox as long as an event would take to come.
  void Settle() { HandleFor(Notify(), 3 * timings_.BurstMs + 50); }

  TDirChangeTimings timings_;
  testing::TTempFolder folder_{"drelm-watch"};
  std::unique_ptr<TDirChangeNotify> notify_;
  int events_ = 0;
};

TEST_F(DirChangeNotifyTest, ABurstOfChangesGivesOneEventAfterTheInterval) {
  Renew({200, 50});  // room for the burst on a busy machine
  EXPECT_TRUE(Notify().Enabled());
  EXPECT_FALSE(Notify().Watching());
  Notify().SetDirectory(folder_.Path().string());
  EXPECT_TRUE(Notify().Watching());

  const auto start = Clock::now();
  testing::MakeNumberedFiles(folder_.Path(), 30, "burst", ".txt", "contents");
  ASSERT_TRUE(HandleUntil(Notify(), [this] { return events_ > 0; }));
  EXPECT_GE(MsSince(start), timings_.BurstMs);
  Settle();
  EXPECT_EQ(events_, 1);
}

TEST_F(DirChangeNotifyTest, EachKindOfChangeIsReported) {
  testing::WriteFile(folder_ / "first.txt", "contents");
  Notify().SetDirectory(folder_.Path().string());
  // Renaming, growing, removing, making a folder: each on its own is one.
  const std::string first = (folder_ / "first.txt").string();
  for (const std::function<void()>& change : std::initializer_list<std::function<void()>>{
           [&] { std::filesystem::rename(first, folder_ / "renamed.txt"); },
           [&] { testing::WriteFile(folder_ / "renamed.txt", "longer contents than before"); },
           [&] { std::filesystem::remove(folder_ / "renamed.txt"); },
           [&] { testing::MakeFolder(folder_ / "new folder"); }}) {
    const int before = events_;
    change();
    EXPECT_EQ(EventsAfterSettling(), before + 1);
  }
}

TEST_F(DirChangeNotifyTest, ChangesInASubdirectoryAreNotReported) {
  testing::MakeFolder(folder_ / "sub");
  testing::WriteFile(folder_ / "file.txt", "x");
  Notify().SetDirectory(folder_.Path().string());
  testing::WriteFile(folder_ / "sub" / "inner.txt", "inner");
  std::filesystem::rename(folder_ / "sub" / "inner.txt", folder_ / "sub" / "moved.txt");
  Settle();
  EXPECT_EQ(events_, 0);
  std::filesystem::rename(folder_ / "file.txt", folder_ / "file2.txt");
  EXPECT_EQ(EventsAfterSettling(), 1);
}

TEST_F(DirChangeNotifyTest, NoEventOnceDisabled) {
  Notify().SetDirectory(folder_.Path().string());
  // A burst under way when the watch is switched off is dropped.
  testing::WriteFile(folder_ / "a.txt", "a");
  Notify().SetEnabled(false);
  EXPECT_FALSE(Notify().Enabled());
  EXPECT_FALSE(Notify().Watching());
  testing::WriteFile(folder_ / "b.txt", "b");
  Settle();
  EXPECT_EQ(events_, 0);

  // Switched on again: a fresh watch, which sees only what comes after it.
  Notify().SetEnabled(true);
  EXPECT_TRUE(Notify().Watching());
  Settle();
  EXPECT_EQ(events_, 0);
  testing::WriteFile(folder_ / "c.txt", "c");
  EXPECT_EQ(EventsAfterSettling(), 1);
}

TEST_F(DirChangeNotifyTest, StoppingWhileAChangeWaitsForTheOwner) {
  Renew({0, 50});
  Notify().SetDirectory(folder_.Path().string());
  testing::WriteFile(folder_ / "a.txt", "a");
  // The watcher now waits in the inbox until the owner handles its change.
  ASSERT_TRUE(ChangeIsWaiting(Notify()));
  const auto start = Clock::now();
  Notify().SetEnabled(false);
  EXPECT_LT(MsSince(start), 1000);
  HandleFor(Notify(), 100);
  EXPECT_EQ(events_, 0);

  // The same with the notifier destroyed while its change waits.
  Notify().SetEnabled(true);
  testing::WriteFile(folder_ / "b.txt", "b");
  ASSERT_TRUE(ChangeIsWaiting(Notify()));
  const auto destroyStart = Clock::now();
  notify_.reset();
  EXPECT_LT(MsSince(destroyStart), 1000);
  EXPECT_EQ(events_, 0);
}

TEST_F(DirChangeNotifyTest, ChangingTheFolderMovesTheWatch) {
  testing::MakeFolder(folder_ / "one");
  testing::MakeFolder(folder_ / "two");
  Notify().SetDirectory((folder_ / "one").string());
  testing::WriteFile(folder_ / "one" / "a.txt", "a");
  EXPECT_EQ(EventsAfterSettling(), 1);

  Notify().SetDirectory((folder_ / "two").string());
  EXPECT_EQ(Notify().Directory(), (folder_ / "two").string());
  testing::WriteFile(folder_ / "one" / "b.txt", "b");
  Settle();
  EXPECT_EQ(events_, 1);
  testing::WriteFile(folder_ / "two" / "c.txt", "c");
  EXPECT_EQ(EventsAfterSettling(), 2);

  // An empty folder name stops the watch.
  Notify().SetDirectory("");
  EXPECT_FALSE(Notify().Watching());
  testing::WriteFile(folder_ / "two" / "d.txt", "d");
  Settle();
  EXPECT_EQ(events_, 2);
}

TEST_F(DirChangeNotifyTest, FolderNamesAndRestarts) {
  const std::string path = folder_.Path().string();
  Notify().SetDirectory(path + "/");
  EXPECT_EQ(Notify().Directory(), path);
  Notify().SetDirectory(path + "///");
  EXPECT_EQ(Notify().Directory(), path);
  Notify().SetDirectory("/");
  EXPECT_EQ(Notify().Directory(), "/");

  // Setting the current value again keeps the watch: a burst under way is
  // still reported. Setting it in another spelling starts a new watch, which
  // drops it.
  Notify().SetDirectory(path);
  testing::WriteFile(folder_ / "a.txt", "a");
  Notify().SetDirectory(path);
  EXPECT_EQ(EventsAfterSettling(), 1);
  testing::WriteFile(folder_ / "b.txt", "b");
  Notify().SetDirectory(path + "/");
  EXPECT_EQ(Notify().Directory(), path);
  Settle();
  EXPECT_EQ(events_, 1);
  EXPECT_TRUE(Notify().Watching());
}

TEST_F(DirChangeNotifyTest, AFolderThatCannotBeWatchedGivesNoEventAndNoError) {
  testing::WriteFile(folder_ / "plain file", "x");
  for (const std::string& path : {(folder_ / "missing").string(), (folder_ / "plain file").string()}) {
    SCOPED_TRACE(path);
    Notify().SetDirectory(path);
    EXPECT_FALSE(Notify().Watching());
    EXPECT_EQ(Notify().Failure(), "");
  }
  testing::WriteFile(folder_ / "missing", "now a file of that name");
  Settle();
  EXPECT_EQ(events_, 0);
}

TEST_F(DirChangeNotifyTest, AFolderThatGoesAwayEndsTheWatch) {
  testing::MakeFolder(folder_ / "doomed");
  Notify().SetDirectory((folder_ / "doomed").string());
  ASSERT_TRUE(Notify().Watching());
  std::filesystem::remove(folder_ / "doomed");
  // The removal is reported, then the watch ends with its failure.
  ASSERT_TRUE(HandleUntil(Notify(), [this] { return !Notify().Watching(); }));
  EXPECT_EQ(Notify().Failure(), "FindNextChangeNotification failed");
  Settle();
  EXPECT_EQ(events_, 1);
  // Setting the folder anew starts again.
  testing::MakeFolder(folder_ / "doomed");
  Notify().SetDirectory(folder_.Path().string());
  Notify().SetDirectory((folder_ / "doomed").string());
  EXPECT_TRUE(Notify().Watching());
  EXPECT_EQ(Notify().Failure(), "");
}

TEST_F(DirChangeNotifyTest, AHandlerMayMoveTheWatch) {
  testing::MakeFolder(folder_ / "one");
  testing::MakeFolder(folder_ / "two");
  Notify().OnChange = [this](TDirChangeNotify& sender) {
    ++events_;
    sender.SetDirectory((folder_ / "two").string());
  };
  Notify().SetDirectory((folder_ / "one").string());
  testing::WriteFile(folder_ / "one" / "a.txt", "a");
  EXPECT_EQ(EventsAfterSettling(), 1);
  EXPECT_EQ(Notify().Directory(), (folder_ / "two").string());
  testing::WriteFile(folder_ / "two" / "b.txt", "b");
  EXPECT_EQ(EventsAfterSettling(), 2);
}

TEST(DirChangeNotify, LeavesNoThreadOrDescriptorBehind) {
  testing::TTempFolder folder("drelm-watch");
  testing::MakeFolder(folder / "one");
  testing::MakeFolder(folder / "two");
  // Handling the inbox makes this thread's own abort request (a descriptor
  // for the thread's lifetime); make it before counting.
  platform::CurrentThreadAbortRequest();
  // A sanitizer may start a helper thread with the first thread made.
  std::thread([] {}).join();
  const std::size_t fds = CountEntries("/proc/self/fd");
  const std::size_t threads = CountEntries("/proc/self/task");
  {
    TDirChangeNotify notify(TDirChangeTimings{20, 50});
    int events = 0;
    notify.OnChange = [&](TDirChangeNotify& sender) {
      ++events;
      if (events % 2 == 0) sender.SetEnabled(false);  // stopped from inside the handler
    };
    for (int round = 0; round < 10; ++round) {
      const auto& path = folder / (round % 2 ? "one" : "two");
      notify.SetEnabled(true);
      notify.SetDirectory(path.string());
      EXPECT_EQ(CountEntries("/proc/self/task"), threads + 1);
      testing::WriteFile(path / ("f" + std::to_string(round)), "x");
      const int before = events;
      HandleUntil(
          notify, [&] { return events > before; }, 1000);
      notify.SetDirectory((folder / "missing").string());
    }
    EXPECT_EQ(events, 10);
    notify.SetDirectory(folder.Path().string());
    notify.SetEnabled(true);
  }
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
}

}  // namespace
}  // namespace drelm::services

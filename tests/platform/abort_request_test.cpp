/*
 * Tests the per-thread abort request and the waits it cancels, using a connected socket pair as
 * the descriptor. A request posted to a thread ends that thread's blocked WaitForHandle at once,
 * and that wait consumes it. AbortableSleep ends early too but leaves the request pending. A
 * request can be created and posted by an owner and bound to a thread later. WaitForHandle's own
 * results are covered as well: ready, timed out, failed, and peer close.
 */
#include "platform/abort_request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "platform/clock.h"
#include "platform/handle_wait.h"

using namespace drelm::platform;

namespace {

// A connected pair of stream sockets that is closed on destruction.
struct SocketPair {
  // Set to -1 so that a test closing an end itself can mark it. close(-1) then fails without
  // closing anything.
  int fd[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    close(fd[0]);
    close(fd[1]);
  }
};

}  // namespace

// The worker hands out its own request through the promise before blocking. The main thread's post
// must then end a 60000 ms wait well under 30000 ms.
TEST(AbortRequest, PostedFromAnotherThreadEndsABlockedWaitAtOnce) {
  SocketPair pair;
  std::promise<std::shared_ptr<TAbortRequest>> handle;
  auto result = std::async(std::launch::async, [&] {
    handle.set_value(CurrentThreadAbortRequest());
    auto start = TickCount();
    auto r = WaitForHandle(pair.fd[0], true, 60000);
    return std::make_pair(r, TickCount() - start);
  });
  auto request = handle.get_future().get();
  // The pause makes it likely that the worker is already blocked, so the post tests waking a wait
  // in progress.
  SleepMs(30);
  request->Post();
  auto [r, elapsed] = result.get();
  EXPECT_EQ(r, TWaitResult::Aborted);
  EXPECT_LT(elapsed, 30000);  // well before its time-out
}

// Two posts merge into one pending request. The first wait consumes it and clears both IsPending
// and MayBePending, so the next wait runs to its normal time-out.
TEST(AbortRequest, PostedBeforeAWaitCancelsTheNextWaitOnly) {
  SocketPair pair;
  auto request = CurrentThreadAbortRequest();
  EXPECT_FALSE(request->MayBePending());
  request->Post();
  request->Post();  // merges with the first
  EXPECT_TRUE(request->IsPending());
  EXPECT_TRUE(request->MayBePending());
  EXPECT_EQ(WaitForHandle(pair.fd[0], true, 5000), TWaitResult::Aborted);
  EXPECT_FALSE(request->IsPending());
  EXPECT_FALSE(request->MayBePending());
  EXPECT_EQ(WaitForHandle(pair.fd[0], true, 20), TWaitResult::TimedOut);
}

// Each thread gets a distinct request. The shared_ptr keeps the worker's request usable after its
// thread ended, and posting it leaves this thread's request untouched.
TEST(AbortRequest, EachThreadHasItsOwn) {
  auto mine = CurrentThreadAbortRequest();
  auto theirs = std::async(std::launch::async, [] { return CurrentThreadAbortRequest(); }).get();
  EXPECT_NE(mine.get(), theirs.get());
  theirs->Post();  // still usable after its thread ended
  EXPECT_FALSE(mine->IsPending());
  EXPECT_TRUE(theirs->IsPending());
}

// A fresh socket is writable at once but not readable. A 0 ms wait on it times out, and one
// written byte makes it readable. An invalid descriptor gives Failed, not TimedOut.
TEST(HandleWait, ReadyWritableAndInvalid) {
  SocketPair pair;
  EXPECT_EQ(WaitForHandle(pair.fd[0], false, 100), TWaitResult::Ready);
  EXPECT_EQ(WaitForHandle(pair.fd[0], true, 0), TWaitResult::TimedOut);
  ASSERT_EQ(write(pair.fd[1], "x", 1), 1);
  EXPECT_EQ(WaitForHandle(pair.fd[0], true, 100), TWaitResult::Ready);
  EXPECT_EQ(WaitForHandle(-1, true, 100), TWaitResult::Failed);
}

TEST(HandleWait, PeerCloseCountsAsReadyForReading) {
  SocketPair pair;
  close(pair.fd[1]);
  // Marked closed so the destructor does not close this end a second time.
  pair.fd[1] = -1;
  EXPECT_EQ(WaitForHandle(pair.fd[0], true, 1000), TWaitResult::Ready);
}

TEST(AbortableSleep, RunsItsTimeWithoutARequest) {
  auto start = TickCount();
  EXPECT_TRUE(AbortableSleep(40));
  // 35 rather than 40 leaves room for the clock's granularity.
  EXPECT_GE(TickCount() - start, 35);
}

// Unlike WaitForHandle, the sleep returns false without consuming the request, so the following
// wait is aborted as well.
TEST(AbortableSleep, EndsEarlyAndLeavesTheRequestForTheNextWait) {
  SocketPair pair;
  std::promise<std::shared_ptr<TAbortRequest>> handle;
  auto result = std::async(std::launch::async, [&] {
    handle.set_value(CurrentThreadAbortRequest());
    auto start = TickCount();
    bool full = AbortableSleep(60000);
    auto elapsed = TickCount() - start;
    auto next = WaitForHandle(pair.fd[0], true, 5000);
    return std::make_tuple(full, elapsed, next);
  });
  auto request = handle.get_future().get();
  SleepMs(30);
  request->Post();
  auto [full, elapsed, next] = result.get();
  EXPECT_FALSE(full);
  EXPECT_LT(elapsed, 30000);  // well before the end of the sleep
  EXPECT_EQ(next, TWaitResult::Aborted);
}

// The request is posted before its thread even exists. Binding it makes it the thread's own, so
// the thread's first wait is aborted and consumes the post.
TEST(AbortRequest, AnOwnerCanHoldAThreadsRequestBeforeTheThreadRuns) {
  SocketPair pair;
  auto request = std::make_shared<TAbortRequest>();
  request->Post();
  auto r = std::async(std::launch::async, [&] {
             BindThreadAbortRequest(request);
             return WaitForHandle(pair.fd[0], true, 5000);
           }).get();
  EXPECT_EQ(r, TWaitResult::Aborted);
  EXPECT_FALSE(request->IsPending());
}

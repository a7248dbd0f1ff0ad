// The two priority marks, each looked at from inside the thread it changes.
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

using namespace drelm::platform;

namespace {

int OwnNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

}  // namespace

TEST(ThreadPriority, BulkWorkIsTheMarkedThreadsPolicyAlone) {
  int marked = -1;
  int unmarked = -1;
  std::thread worker([&] {
    ASSERT_TRUE(MarkCurrentThreadAsBulkWork());
    marked = sched_getscheduler(0);
    std::thread child([&] { unmarked = sched_getscheduler(0); });
    child.join();  // a new thread takes its creator's policy
  });
  worker.join();
  EXPECT_EQ(marked, SCHED_BATCH);
  EXPECT_EQ(unmarked, SCHED_BATCH);
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);  // the test's own thread is untouched
}

TEST(ThreadPriority, ARaiseGoesOneStepAboveTheStartHoweverOftenItIsAsked) {
  std::thread interface([] {
    const int start = OwnNice();
    const bool granted = RaiseCurrentThreadPriority();
    EXPECT_EQ(RaiseCurrentThreadPriority(), granted);
    // Granted to a privileged user only; refused, nothing changes.
    EXPECT_EQ(OwnNice(), granted ? start - 1 : start);
  });
  interface.join();
}

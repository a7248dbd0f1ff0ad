/*
 * Tests TEvent. An auto-reset event wakes one wait and is then clear. A manual-reset event stays
 * set until Reset, and Reset also drops a pending Set. Waits time out when nothing sets the event,
 * and a Set from another thread ends a wait early.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"

using drelm::platform::TEvent;
using drelm::platform::TickCount;

TEST(Event, AutoResetWakesOnceThenIsClear) {
  TEvent e;
  e.Set();
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_FALSE(e.WaitFor(0));
}

TEST(Event, ManualResetStaysSetUntilReset) {
  TEvent e(/*autoReset=*/false);
  e.Set();
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_TRUE(e.WaitFor(0));
  e.Reset();
  EXPECT_FALSE(e.WaitFor(0));
}

TEST(Event, ResetDropsAnEarlierSet) {
  TEvent e;
  e.Set();
  e.Reset();
  EXPECT_FALSE(e.WaitFor(20));
}

TEST(Event, WaitTimesOutWhenNobodySets) {
  TEvent e;
  auto start = TickCount();
  EXPECT_FALSE(e.WaitFor(50));
  // 45 of the 50 ms tolerates tick granularity.
  EXPECT_GE(TickCount() - start, 45);
}

TEST(Event, SetFromAnotherThreadEndsTheWaitEarly) {
  TEvent e;
  std::thread setter([&] {
    drelm::platform::SleepMs(20);
    e.Set();
  });
  auto start = TickCount();
  EXPECT_TRUE(e.WaitFor(60000));
  EXPECT_LT(TickCount() - start, 30000);
  setter.join();
}

// The thread rule of an object, checked: a call from a thread that does not
// own it ends the program with the operation's name (debug builds only).
#include "platform/thread_check.h"

#include <gtest/gtest.h>

#include <thread>

using drelm::platform::TThreadAffinity;

#ifndef NDEBUG
namespace {

void CheckOnAnotherThread(const TThreadAffinity& affinity, const char* operation) {
  std::thread other([&] { affinity.Check(operation); });
  other.join();
}

}  // namespace
#endif

TEST(ThreadAffinity, ACallFromAThreadThatDoesNotOwnTheObjectEndsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "thread checks are compiled out of release builds";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TThreadAffinity affinity;
  affinity.Check("TOwner::OnItsOwnThread");  // the owner may call
  EXPECT_DEATH(CheckOnAnotherThread(affinity, "TOwner::Operation"),
               "TOwner::Operation called on a thread that does not own the object");
#endif
}

TEST(ThreadAffinity, AnObjectHandedToAnotherThreadBelongsToThatThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "thread checks are compiled out of release builds";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TThreadAffinity affinity;
  std::thread taker([&] {
    affinity.Rebind();
    affinity.Check("TOwner::AfterRebind");
  });
  taker.join();
  EXPECT_DEATH(affinity.Check("TOwner::FromTheMaker"), "TOwner::FromTheMaker called on a thread");
#endif
}

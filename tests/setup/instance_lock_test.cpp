/*
 * Checks that TInstanceLock lets only one holder own a lock file and frees it when the holder
 * goes.
 */
#include "setup/instance_lock.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace drelm::setup {
namespace {

TEST(InstanceLock, OnlyOneHolderAtATime) {
  drelm::testing::TTempFolder folder("instance-lock");
  const std::filesystem::path file = folder / "area/installer.lock";
  {
    TInstanceLock first;
    ASSERT_TRUE(first.Acquire(file));
    TInstanceLock second;
    EXPECT_FALSE(second.Acquire(file));
  }
  // Both holders above have left scope, so the file is free again.
  TInstanceLock after;
  EXPECT_TRUE(after.Acquire(file)) << "the lock goes with its holder";
}

}  // namespace
}  // namespace drelm::setup

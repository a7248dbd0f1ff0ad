#include "engine/display_texts.h"

#include <gtest/gtest.h>

TEST(DisplayTexts, ListHoldsItsDefaults) {
  const auto& display = drelm::engine::DisplayTexts().Defaults();
  ASSERT_EQ(display.size(), drelm::engine::kDisplayTextCount);
  EXPECT_EQ(display[8], "Host: %s\r\nWaiting for next login attempt... ");
  EXPECT_EQ(display[14], "Host: %s\r\nDownloading %s with %.2n kb/s, %d of %d bytes, %s sec left");
  EXPECT_EQ(display[17], "[MainThread]");
  EXPECT_EQ(drelm::engine::DisplayText(drelm::engine::dtMainThreadMark), "[MainThread]");
}

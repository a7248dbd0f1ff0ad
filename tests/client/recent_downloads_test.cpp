// Completed downloads reach the desktop's list of recent files together: a
// burst is written once, the newest of a long burst only, and what is still
// gathered when the window goes is written then.
#include "client/recent_downloads.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_event_loop.h"
#include "tests/support/temp_folder.h"

using drelm::client::kMostRecentDownloads;
using drelm::client::TRecentDownloads;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;

namespace {

// Counts each "<bookmark href=" in the file, one per written entry.
std::size_t Entries(const std::filesystem::path& file) {
  const std::string list = ReadFile(file);
  std::size_t count = 0;
  for (std::size_t at = list.find("<bookmark href="); at != std::string::npos;
       at = list.find("<bookmark href=", at + 1))
    ++count;
  return count;
}

// Adding kMostRecentDownloads plus 20 files keeps only the newest kMostRecentDownloads pending,
// file20 onward; file19 is the newest dropped.
TEST(RecentDownloads, ABurstIsWrittenOnceWithItsNewestFiles) {
  TTempFolder folder;
  const auto file = folder / "recently-used.xbel";
  drelm::platform::THeadlessEventLoop loop;
  {
    TRecentDownloads recent(&loop, file);
    for (std::size_t i = 0; i < kMostRecentDownloads + 20; ++i) recent.Add("/dl/file" + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written while the burst goes on";
    EXPECT_EQ(recent.Pending(), kMostRecentDownloads);
    recent.Flush();
    EXPECT_EQ(Entries(file), kMostRecentDownloads);
    const std::string list = ReadFile(file);
    EXPECT_EQ(list.find("\"file:///dl/file19\""), std::string::npos) << "the oldest of the burst are dropped";
    EXPECT_NE(list.find("\"file:///dl/file119\""), std::string::npos);
    recent.Add("/dl/last");
  }
  // The file keeps what Flush wrote, and the one file added after it is written when recent is
  // destroyed.
  EXPECT_EQ(Entries(file), kMostRecentDownloads + 1) << "the rest is written when the object goes";
}

// A file that is not a list makes the write fail: the failure goes to OnError and the file keeps
// its text; with an empty path nothing is gathered at all.
TEST(RecentDownloads, AFailedWriteIsReportedAndWithoutAFileNothingIsKept) {
  TTempFolder folder;
  const auto file = folder / "recently-used.xbel";
  drelm::testing::WriteFile(file, "not a list");
  std::vector<std::string> errors;
  {
    TRecentDownloads recent(nullptr, file);
    recent.OnError = [&](const std::string& error) { errors.push_back(error); };
    recent.Add("/dl/a");
    EXPECT_EQ(errors.size(), 1u) << "without a loop each download is written at once";
  }
  EXPECT_EQ(ReadFile(file), "not a list");
  TRecentDownloads none(nullptr, {});
  none.Add("/dl/a");
  EXPECT_EQ(none.Pending(), 0u);
}

}  // namespace

// Downloads go into the desktop's shared list of recent files. The list
// belongs to every program of the user: entries of others stay as they were,
// an entry for the same file is replaced, and a list we cannot understand is
// left alone.
#include "platform/recent_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"

using drelm::platform::AddRecentFiles;
using drelm::platform::TRecentFilesApp;
using drelm::platform::WithRecentFiles;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// The test expects the first string back as the name attribute, and the second as the exec
// attribute wrapped in &apos; quotes.
const TRecentFilesApp kApp{"DrelmFTP", "drelmftp %u"};
constexpr std::time_t kNoon = 1'800'000'000;  // 2027-01-15T08:00:00Z

// A list as another program leaves it: its own entry and its own layout.
const std::string kForeignList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "  <bookmark href=\"file:///home/u/notes.txt\" added=\"2026-01-01T00:00:00Z\">\n"
    "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
    "</metadata></info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

// Counts occurrences of part, overlapping ones included, since each search restarts one byte after
// the last hit.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RecentFiles, ANewListHoldsTheEntriesAndIsTheUsersAlone) {
  TTempFolder folder;
  // The share folder does not exist yet, so adding entries must create it.
  const auto file = folder / "share" / "recently-used.xbel";
  std::string error;
  // Only absolute paths become entries, so the relative one is dropped without failing the call.
  ASSERT_TRUE(AddRecentFiles(file, {"/dl/a b.zip", "relative/skipped"}, kApp, kNoon, error)) << error;
  const std::string list = ReadFile(file);
  EXPECT_EQ(list.rfind("<?xml", 0), 0u);
  EXPECT_NE(list.find("xmlns:bookmark="), std::string::npos);
  EXPECT_EQ(Count(list, "<bookmark href="), 1u) << "a relative path names no file";
  // The space becomes %20 in the file URL, and the added time carries six fractional digits.
  EXPECT_NE(list.find("<bookmark href=\"file:///dl/a%20b.zip\" added=\"2027-01-15T08:00:00.000000Z\""),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("name=\"DrelmFTP\" exec=\"&apos;drelmftp %u&apos;\""), std::string::npos) << list;
  EXPECT_EQ(list.substr(list.size() - 8), "</xbel>\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // A list made from nothing can be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RecentFiles, EntriesOfOtherProgramsStayAndTheSameFileIsListedOnce) {
  TTempFolder folder;
  const auto file = folder / "recently-used.xbel";
  WriteFile(file, kForeignList);
  // The foreign list gets permissions other than those of a new list, to show that they survive
  // the rewrite.
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  std::string error;
  // x.iso is passed twice in one call and must still be listed once.
  ASSERT_TRUE(AddRecentFiles(file, {"/dl/x.iso", "/dl/y.txt", "/dl/x.iso"}, kApp, kNoon, error)) << error;
  // The second call, sixty seconds later, moves y.txt behind x.iso and gives it the later time.
  ASSERT_TRUE(AddRecentFiles(file, {"/dl/y.txt"}, kApp, kNoon + 60, error)) << error;
  const std::string list = ReadFile(file);
  // Everything before the closing element is compared, since new bookmarks go in just before it.
  EXPECT_EQ(list.substr(0, kForeignList.size() - 8), kForeignList.substr(0, kForeignList.size() - 8))
      << "the other program's part is kept byte for byte";
  EXPECT_EQ(Count(list, "href=\"file:///dl/x.iso\""), 1u);
  EXPECT_EQ(Count(list, "href=\"file:///dl/y.txt\""), 1u);
  EXPECT_LT(list.find("x.iso"), list.find("y.txt")) << "the newest use comes last";
  EXPECT_NE(list.find("2027-01-15T08:01:00.000000Z"), std::string::npos);
  // The one foreign bookmark plus x.iso and y.txt make three.
  EXPECT_EQ(Count(list, "</bookmark>"), 3u);
  EXPECT_EQ(list.substr(list.size() - 8), "</xbel>\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "the list keeps its permissions";
}

TEST(RecentFiles, AListWeCannotUnderstandIsLeftAsItIs) {
  // Dropping the last 8 bytes removes the closing "</xbel>\n".
  const std::string withoutEnd = kForeignList.substr(0, kForeignList.size() - 8);
  const std::string cases[] = {
      "<html><body>not a list</body></html>\n",
      withoutEnd,
      kForeignList + "<bookmark href=\"file:///x\">",
      // Our own entry is in the list but never ends.
      withoutEnd + "  <bookmark href=\"file:///dl/x.iso\">\n</xbel>\n",
      std::string("\0\0\0", 3),
  };
  for (const std::string& text : cases) {
    // The text-level function and the file-level call must both refuse. The error names the file,
    // and the file keeps its exact bytes.
    EXPECT_EQ(WithRecentFiles(text, {"/dl/x.iso"}, kApp, kNoon), std::nullopt) << text;
    TTempFolder folder;
    const auto file = folder / "recently-used.xbel";
    WriteFile(file, text);
    std::string error;
    EXPECT_FALSE(AddRecentFiles(file, {"/dl/x.iso"}, kApp, kNoon, error));
    EXPECT_NE(error.find("recently-used.xbel"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), text);
  }
}

TEST(RecentFiles, AListLargerThanTheBoundIsNotRead) {
  TTempFolder folder;
  const auto file = folder / "recently-used.xbel";
  std::string huge = kForeignList;
  // Padding exactly as large as the bound goes inside the list before its end, so the list is well
  // formed but larger than kMostRecentFilesBytes.
  huge.insert(huge.size() - 8, std::string(drelm::platform::kMostRecentFilesBytes, ' '));
  WriteFile(file, huge);
  std::string error;
  EXPECT_FALSE(AddRecentFiles(file, {"/dl/x.iso"}, kApp, kNoon, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // An unchanged size shows the list was neither rewritten nor cut short.
  EXPECT_EQ(std::filesystem::file_size(file), huge.size());
}

}  // namespace

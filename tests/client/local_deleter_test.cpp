// Deleting local files and folders: into the freedesktop trash of a
// temporary data folder, or removed; a symbolic link goes, its target stays.
#include "client/local_deleter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/child_process.h"
#include "platform/headless_event_loop.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME points into the test's own folder while it runs.
class TDataHome {
 public:
  // Keeps the previous value, if there was one, so the destructor can put it back; setenv
  // overwrites any current value.
  explicit TDataHome(const fs::path& folder) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  // Restores the saved value or unsets the variable, so later tests see the environment as it was.
  ~TDataHome() {
    if (old_)
      ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

 private:
  // Empty when XDG_DATA_HOME was unset before the test.
  std::optional<std::string> old_;
};

// Members are built in order, so the deleter can use the loop. They are destroyed in reverse, so
// the deleter goes before the loop and the temporary folder goes last.
class LocalDeleter : public ::testing::Test {
 protected:
  drelm::testing::TTempFolder folder{"drelm-delete"};
  drelm::platform::THeadlessEventLoop loop;
  TLocalDeleter deleter{&loop};
  std::vector<bool> results;

  // The layout is pane/a.txt, pane/sub/deeper/b.bin, outside.txt beside the pane, and pane/link, a
  // symbolic link to outside.txt.
  void SetUp() override {
    fs::create_directories(folder.Path() / "pane" / "sub" / "deeper");
    std::ofstream(folder.Path() / "pane" / "a.txt") << "a";
    std::ofstream(folder.Path() / "pane" / "sub" / "deeper" / "b.bin") << "b";
    std::ofstream(folder.Path() / "outside.txt") << "keep";
    fs::create_symlink(folder.Path() / "outside.txt", folder.Path() / "pane" / "link");
    // Only the success flag of each finished request is recorded; each Delete call in these tests
    // yields one entry.
    deleter.OnDone = [this](const std::vector<std::string>&, bool, bool ok) { results.push_back(ok); };
  }
  std::string Pane(const std::string& name) const { return (folder.Path() / "pane" / name).string(); }
  // True once nothing is pending and at least one result came in, within RunUntil's limit of
  // 10000.
  bool WaitDone() {
    return loop.RunUntil([this] { return deleter.Pending() == 0 && !results.empty(); }, 10000);
  }
};

// The second argument false means remove, not trash. "sub" goes with its nested folder and file.
TEST_F(LocalDeleter, RemovesFilesFoldersWithTheirContentsAndLinksButNotTheirTargets) {
  deleter.Delete({Pane("a.txt"), Pane("sub"), Pane("link")}, false);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(fs::exists(Pane("a.txt")));
  EXPECT_FALSE(fs::exists(Pane("sub")));
  // is_symlink looks at the link itself; exists would follow it to outside.txt, which must still
  // be there.
  EXPECT_FALSE(fs::is_symlink(Pane("link")));
  EXPECT_TRUE(fs::exists(folder.Path() / "outside.txt"));
}

TEST_F(LocalDeleter, TheTrashKeepsTheItemsWithTheirOriginalPaths) {
  // Trashing needs the gio program, so the test is skipped when FindProgram does not find it.
  if (!drelm::platform::FindProgram("gio")) GTEST_SKIP() << "gio is not installed";
  const fs::path data = folder.Path() / "data";
  fs::create_directories(data);
  // The guard sends the freedesktop trash to data/Trash for the length of this test.
  TDataHome home(data);
  deleter.Delete({Pane("a.txt"), Pane("sub")}, true);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(fs::exists(Pane("a.txt")));
  EXPECT_FALSE(fs::exists(Pane("sub")));
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "a.txt"));
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "sub" / "deeper" / "b.bin"));
  // The first two lines of the .trashinfo file are the section header and Path= followed by the
  // item's full original path.
  std::ifstream info(data / "Trash" / "info" / "a.txt.trashinfo");
  std::string header, path;
  std::getline(info, header);
  std::getline(info, path);
  EXPECT_EQ(header, "[Trash Info]");
  EXPECT_EQ(path, "Path=" + Pane("a.txt"));
}

TEST_F(LocalDeleter, AFailureIsReportedAndNothingElseIsTouched) {
  if (!drelm::platform::FindProgram("gio")) GTEST_SKIP() << "gio is not installed";
  const fs::path data = folder.Path() / "data";
  fs::create_directories(data);
  TDataHome home(data);
  // A missing path yields a single false result, and files that were not named stay.
  deleter.Delete({Pane("no-such-file")}, true);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(fs::exists(Pane("a.txt")));
}

// An empty list starts no work and never calls OnDone, so there is nothing to wait for.
TEST_F(LocalDeleter, AnEmptyRequestStartsNothing) {
  deleter.Delete({}, false);
  EXPECT_EQ(deleter.Pending(), 0);
  EXPECT_TRUE(results.empty());
}

}  // namespace

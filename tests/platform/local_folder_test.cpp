// Local folders: listing with links followed, making folders with their
// parents, and telling whether a path really lies inside a folder.
#include "platform/local_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace drelm::platform;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Each test gets its own fresh folder under the system temp directory, and TearDown removes it
// with everything in it.
class LocalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern string itself becomes the path
    // of the created folder. A null return means no folder was made, and the test stops.
    std::string pattern = (fs::temp_directory_path() / "drelm-local-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps TearDown from throwing if some entry cannot be removed.
    std::error_code error;
    fs::remove_all(root_, error);
  }
  static void Write(const fs::path& file, const std::string& contents) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete once Write returns.
    std::ofstream(file, std::ios::binary) << contents;
  }
  fs::path root_;
};

// Keeps only the names, in listing order, so the order can be checked with ElementsAre.
std::vector<std::string> NamesOf(const std::vector<TLocalFolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.Name);
  return names;
}

}  // namespace

TEST_F(LocalFolder, ListsEveryEntrySortedWithLinksFollowed) {
  fs::create_directory(root_ / "dir");
  Write(root_ / "b.txt", "12345");
  Write(root_ / ".hidden", "");
  // Relative link targets resolve against root_: "link to dir" leads to root_/dir, and "dangling"
  // to root_/nowhere, which does not exist.
  fs::create_directory_symlink("dir", root_ / "link to dir");
  fs::create_symlink("b.txt", root_ / "link to file");
  fs::create_symlink("nowhere", root_ / "dangling");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);

  std::string error;
  const auto entries = ListLocalFolder(root_.string(), &error);
  ASSERT_TRUE(entries) << error;
  ASSERT_THAT(NamesOf(*entries),
              ElementsAre(".hidden", "b.txt", "dangling", "dir", "link to dir", "link to file", "pipe"));
  // Indices follow the sorted names: 1 is b.txt, 2 dangling, 3 dir, 4 "link to dir", 5 "link to
  // file", 6 pipe.
  const auto& e = *entries;
  EXPECT_EQ(e[1].Kind, TLocalEntryKind::File);
  EXPECT_EQ(e[1].Size, 5);
  EXPECT_FALSE(e[1].IsLink);
  // A dangling link has no target to follow, so its kind is Other, yet it is still marked as a
  // link.
  EXPECT_EQ(e[2].Kind, TLocalEntryKind::Other);
  EXPECT_TRUE(e[2].IsLink);
  EXPECT_EQ(e[3].Kind, TLocalEntryKind::Folder);
  EXPECT_EQ(e[4].Kind, TLocalEntryKind::Folder);
  EXPECT_TRUE(e[4].IsLink);
  EXPECT_EQ(e[4].Identity, e[3].Identity);  // the same folder
  // The file link reports the size of its target, b.txt.
  EXPECT_EQ(e[5].Kind, TLocalEntryKind::File);
  EXPECT_EQ(e[5].Size, 5);
  EXPECT_EQ(e[6].Kind, TLocalEntryKind::Other);
  EXPECT_EQ(LocalIdentity((root_ / "dir").string()), e[3].Identity);
}

TEST_F(LocalFolder, AFolderThatCannotBeReadGivesNothingAndTheReason) {
  std::string error;
  EXPECT_FALSE(ListLocalFolder((root_ / "missing").string(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(LocalFolder, MakesFoldersWithTheirParentsAndFailsWhereAFileIsInTheWay) {
  // A trailing slash is accepted, and every missing parent (a, b, c) is made.
  EXPECT_TRUE(MakeLocalFolders((root_ / "a" / "b" / "c").string() + "/"));
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
  EXPECT_TRUE(MakeLocalFolders((root_ / "a" / "b").string()));  // already there
  Write(root_ / "file", "x");
  std::string error;
  // A regular file stands where a parent folder would be, so nothing can be made below it, and a
  // reason is given.
  EXPECT_FALSE(MakeLocalFolders((root_ / "file" / "sub").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(MakeLocalFolders((root_ / "file").string(), &error));
}

TEST_F(LocalFolder, InsideMeansBelowTheFolderWhereverLinksLead) {
  fs::create_directories(root_ / "target" / "sub");
  fs::create_directory(root_ / "target2");
  fs::create_directory(root_ / "elsewhere");
  // "away" points outside target by an absolute path, while "near" points to target/sub by a
  // relative one.
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "target" / "away");
  fs::create_directory_symlink("sub", root_ / "target" / "near");
  const std::string target = (root_ / "target").string();
  // A folder counts as lying inside itself.
  EXPECT_TRUE(LiesInsideFolder(target, target));
  EXPECT_TRUE(LiesInsideFolder((root_ / "target" / "sub").string() + "/", target + "/"));
  // "near" resolves to target/sub, so it counts as inside.
  EXPECT_TRUE(LiesInsideFolder((root_ / "target" / "near").string(), target));
  EXPECT_TRUE(LiesInsideFolder((root_ / "target" / "sub" / ".." / "sub").string(), target));
  // The path of "away" sits under target, but the folder it names does not.
  EXPECT_FALSE(LiesInsideFolder((root_ / "target" / "away").string(), target));
  EXPECT_FALSE(LiesInsideFolder((root_ / "target2").string(), target));  // a name that only starts alike
  // ".." climbs back to root_, which is above target.
  EXPECT_FALSE(LiesInsideFolder((root_ / "target" / "..").string(), target));
  // A path that does not exist is never counted as inside.
  EXPECT_FALSE(LiesInsideFolder((root_ / "target" / "missing").string(), target));
}

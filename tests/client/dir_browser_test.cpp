// The local lister: entries of a real folder, changing folders, names that
// are not UTF-8, and the roots "Change Drive" offers.
#include "client/dir_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "client/dir_cache.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
using drelm::testing::TTempFolder;

namespace {

const drelm::engine::TDirListEntry* Find(const TDirBrowser& browser, const std::string& name) {
  const auto& entries = browser.Entries();
  auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Name == name; });
  return found == entries.end() ? nullptr : &*found;
}

class LocalLister : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-browse"};
  TDirBrowser browser;
  int changes = 0;

  void SetUp() override {
    std::filesystem::create_directories(folder / "sub" / "deeper");
    std::ofstream(folder / "five.bin") << "12345";
    std::ofstream(folder / std::string("caf\xE9.txt")) << "x";  // Latin-1, not UTF-8
    std::filesystem::create_directory_symlink(folder / "sub", folder / "to-sub");
    browser.OnChangeDir = [this](TDirBrowser&) { ++changes; };
  }
  std::string Root() const { return folder.Path().string() + "/"; }
};

}  // namespace

TEST_F(LocalLister, ReadsEveryEntryButDotWithKindsSizesAndOriginalBytes) {
  ASSERT_TRUE(browser.ChangeDir(Root()));
  EXPECT_EQ(browser.Directory(), Root());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Find(browser, "."), nullptr);
  ASSERT_NE(Find(browser, ".."), nullptr);
  EXPECT_EQ(Find(browser, "..")->Kind, drelm::engine::dkDirectory);
  ASSERT_NE(Find(browser, "five.bin"), nullptr);
  EXPECT_EQ(Find(browser, "five.bin")->Size, 5);
  EXPECT_EQ(Find(browser, "five.bin")->Kind, drelm::engine::dkFile);
  EXPECT_GT(Find(browser, "five.bin")->Date, 40000.0);
  EXPECT_EQ(Find(browser, "sub")->Kind, drelm::engine::dkDirectory);
  EXPECT_EQ(Find(browser, "to-sub")->Kind, drelm::engine::dkDirectory)
      << "a link to a folder enters like one";
  EXPECT_NE(Find(browser, std::string("caf\xE9.txt")), nullptr)
      << "the bytes are kept as the system gave them";
  EXPECT_EQ(browser.Entries().size(), 5u);
}

TEST_F(LocalLister, ListsTheParentFirstAndTheOthersByName) {
  for (const char* name : {"zeta", "Alpha", "beta.txt", "_under", "10.bin", "9.bin"})
    std::ofstream(folder / name) << name;
  ASSERT_TRUE(browser.ChangeDir(Root()));
  std::vector<std::string> names;
  for (const drelm::engine::TDirListEntry& entry : browser.Entries()) names.push_back(entry.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"..", "10.bin", "9.bin", "Alpha", "_under", "beta.txt",
                                      std::string("caf\xE9.txt"), "five.bin", "sub", "to-sub", "zeta"}));
}

TEST_F(LocalLister, ChangesRelativeAbsoluteAndUpAndKeepsTheFolderWhenAChangeFails) {
  ASSERT_TRUE(browser.ChangeDir(Root()));
  EXPECT_TRUE(browser.ChangeDir("sub"));
  EXPECT_EQ(browser.Directory(), Root() + "sub/");
  EXPECT_TRUE(browser.ChangeDir("deeper/"));
  EXPECT_TRUE(browser.ChangeDir(".."));
  EXPECT_EQ(browser.Directory(), Root() + "sub/");
  // Up from a folder entered through a link leads back to where it was entered.
  ASSERT_TRUE(browser.ChangeDir(Root() + "to-sub"));
  ASSERT_TRUE(browser.ChangeDir(".."));
  EXPECT_EQ(browser.Directory(), Root());
  const int before = changes;
  for (const std::string& bad :
       std::vector<std::string>{"missing", "five.bin", std::string("sub\0x", 5), std::string()}) {
    EXPECT_FALSE(browser.ChangeDir(bad)) << bad;
    EXPECT_EQ(browser.Directory(), Root());
  }
  EXPECT_EQ(changes, before) << "a failed change reports nothing";
}

TEST(LocalPaths, ResolveAgainstTheCurrentFolderLexically) {
  EXPECT_EQ(ResolveLocalPath("/home/u/", ".."), "/home/");
  EXPECT_EQ(ResolveLocalPath("/home/u/", "a/./b/../c"), "/home/u/a/c/");
  EXPECT_EQ(ResolveLocalPath("/", ".."), "/");
  EXPECT_EQ(ResolveLocalPath("/home/u/", "/srv"), "/srv/");
  EXPECT_EQ(ResolveLocalPath("/home/u/", "/../.."), "/");
}

TEST(LocalDrives, RootHomeAndTheUserMountPointsOfTheTable) {
  TTempFolder folder{"drelm-mounts"};
  const std::filesystem::path table = folder / "mounts";
  std::ofstream(table) << "proc /proc proc rw 0 0\n"
                       << "/dev/sda1 / ext4 rw 0 0\n"
                       << "/dev/sdb1 /media/u/USB\\040STICK vfat rw 0 0\n"
                       << "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
                       << "/dev/sdd1 /run/media/u/disk ext4 rw 0 0\n"
                       << "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                       << "/dev/sdc1 /mnt/backup ext4 rw 0 0\n";
  const std::vector<std::string> roots = TDirBrowser::DriveRoots(table.string());
  ASSERT_GE(roots.size(), 4u);
  EXPECT_EQ(roots.front(), "/");
  std::vector<std::string> mounts(roots.end() - 3, roots.end());
  EXPECT_EQ(mounts, (std::vector<std::string>{"/media/u/USB STICK/", "/mnt/backup/", "/run/media/u/disk/"}));
}

TEST(RemoteCache, PathsMatchWithoutRegardToCaseAndTheOldestGoesPastTheLimit) {
  TDirCache cache;
  cache.ResetEntry("/pub").push_back({});
  ASSERT_NE(cache.Find("/PUB"), nullptr) << "/PUB hits the entry of /pub";
  EXPECT_EQ(cache.Find("/PUB")->size(), 1u);
  EXPECT_EQ(cache.Find("/pub/x"), nullptr);
  EXPECT_TRUE(cache.ResetEntry("/Pub").empty()) << "a new listing empties the entry";
  EXPECT_EQ(cache.Count(), 1u);
  for (std::size_t i = 0; i < kMostCachedDirs; ++i) cache.ResetEntry("/d" + std::to_string(i));
  EXPECT_EQ(cache.Count(), kMostCachedDirs);
  EXPECT_EQ(cache.Find("/pub"), nullptr) << "the oldest went first";
  EXPECT_NE(cache.Find("/d0"), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
}

TEST(RemoteCache, TrimKeepsTheListJustMadeAndDropsTheOldestPastTheEntryLimit) {
  TDirCache cache;
  cache.ResetEntry("/a").resize(4);
  cache.ResetEntry("/b").resize(4);
  cache.ResetEntry("/c").resize(4);
  cache.Trim("/a", 8);
  EXPECT_NE(cache.Find("/a"), nullptr) << "the list kept is never dropped";
  EXPECT_EQ(cache.Find("/b"), nullptr);
  EXPECT_NE(cache.Find("/c"), nullptr);
  cache.ResetEntry("/d").resize(20);
  cache.Trim("/D", 8);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_NE(cache.Find("/d"), nullptr);
}

/*
 * Table tests for the checks on archive entry paths. SafeEntryName tidies a name or refuses it
 * when it leaves the folder, is absolute or holds control bytes; LinkStaysInside judges a link
 * target from the link's own folder; RelativeBelow gives the part of a path strictly below a
 * folder; PathCrossesLink looks for a link or file among an entry's parents on disk.
 */
#include "setup/entry_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace drelm::setup {
namespace {

struct TNameCase {
  const char* Name;
  const char* Expected;  // nullptr: refused
};

TEST(SafeEntryName, TableOfNames) {
  // "./" tidies to an empty name rather than being refused, while any ".." segment is refused even
  // where it would stay inside, as "a/.." does; "..a" and "b.." are plain names.
  const TNameCase cases[] = {
      {"a.txt", "a.txt"},
      {"dir/", "dir"},
      {"./dir/./file", "dir/file"},
      {"a//b", "a/b"},
      {"./", ""},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"line\nbreak", nullptr},
      {"tab\there", nullptr},
      {"..a/b..", "..a/b.."},
  };
  for (const TNameCase& c : cases) {
    const std::optional<std::string> name = SafeEntryName(c.Name);
    if (c.Expected) {
      ASSERT_TRUE(name) << c.Name;
      EXPECT_EQ(*name, c.Expected) << c.Name;
    } else {
      EXPECT_FALSE(name) << c.Name;
    }
  }
  // One byte over kMaxEntryNameBytes is refused.
  EXPECT_FALSE(SafeEntryName(std::string(kMaxEntryNameBytes + 1, 'a')));
}

TEST(LinkStaysInside, TableOfTargets) {
  EXPECT_TRUE(LinkStaysInside("link", "file"));
  // From "dir/link", "../file" lands on "file" at the top; the same target from "link" would be
  // one level above it.
  EXPECT_TRUE(LinkStaysInside("dir/link", "../file"));
  EXPECT_TRUE(LinkStaysInside("a/b/link", "../../c"));
  EXPECT_FALSE(LinkStaysInside("link", "../file"));
  EXPECT_FALSE(LinkStaysInside("dir/link", "../../file"));
  EXPECT_FALSE(LinkStaysInside("link", "/etc/passwd"));
  EXPECT_FALSE(LinkStaysInside("link", ""));
  // Three ".." from a top-level link climb out, and an empty target is refused.
  EXPECT_FALSE(LinkStaysInside("world", "../../../hello"));
}

TEST(RelativeBelow, OnlyPathsBelowTheFolder) {
  EXPECT_EQ(RelativeBelow("/opt/app/bin/x", "/opt/app"), "bin/x");
  EXPECT_EQ(RelativeBelow("/opt/app/bin/", "/opt/app/"), "bin");
  // The folder itself is not below itself, "/opt/apple" shares only part of a segment, and a
  // relative folder gives nothing.
  EXPECT_FALSE(RelativeBelow("/opt/app", "/opt/app"));
  EXPECT_FALSE(RelativeBelow("/opt/app/", "/opt/app"));
  EXPECT_FALSE(RelativeBelow("/opt/apple", "/opt/app"));
  EXPECT_FALSE(RelativeBelow("/opt/app/../etc", "/opt/app"));
  EXPECT_FALSE(RelativeBelow("/etc/passwd", "/opt/app"));
  EXPECT_FALSE(RelativeBelow("/opt/app/x", "relative"));
}

TEST(PathCrossesLink, FindsALinkOrAFileOnTheWay) {
  drelm::testing::TTempFolder folder("entry-path");
  drelm::testing::MakeFolder(folder / "real");
  drelm::testing::WriteFile(folder / "file", "x");
  ASSERT_EQ(symlink("/etc", (folder / "link").c_str()), 0);
  const std::string root = folder.Path().string();
  EXPECT_FALSE(PathCrossesLink(root, "real/x"));
  EXPECT_FALSE(PathCrossesLink(root, "missing/deeper/x"));
  // Only the parents are checked, so a link as the last part passes, and missing parents do not
  // count as crossing.
  EXPECT_FALSE(PathCrossesLink(root, "link")) << "the entry itself is not on the way";
  EXPECT_TRUE(PathCrossesLink(root, "link/passwd"));
  EXPECT_TRUE(PathCrossesLink(root, "file/x"));
}

}  // namespace
}  // namespace drelm::setup

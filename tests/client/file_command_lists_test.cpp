// The command lists of the file commands and the names they refuse.
#include "client/file_command_lists.h"

#include <gtest/gtest.h>

using namespace drelm::client;

namespace {

// Rows are pairs of name and directory flag. The ".." parent row is skipped. Files become DELE and
// directories RMD, in the order given, and each command ends with ";". So the four rows give three
// commands.
TEST(FileCommandLists, DeleteSendsDeleForFilesAndRmdForDirectoriesInRowOrder) {
  const TCommandList list = DeleteCommands({{"a", false}, {"..", true}, {"b", false}, {"c", true}});
  EXPECT_EQ(list.Text, "DELE a;DELE b;RMD c;");
  EXPECT_TRUE(list.Refused.empty());
}

struct TRefusedCase {
  const char* Label;
  std::string Name;
};

class RefusedNames : public ::testing::TestWithParam<TRefusedCase> {};

// Each bad name fails FitsCommandList. DeleteCommands drops only that name, lists it in Refused
// and keeps the good ones. Rename, chmod and make-dir give an empty list when any part is bad,
// including the mode passed to ChmodCommands.
TEST_P(RefusedNames, NeverReachACommandList) {
  const std::string& bad = GetParam().Name;
  EXPECT_FALSE(FitsCommandList(bad));
  const TCommandList deleted = DeleteCommands({{"ok", false}, {bad, false}});
  EXPECT_EQ(deleted.Text, "DELE ok;");
  EXPECT_EQ(deleted.Refused, std::vector<std::string>{bad});
  EXPECT_EQ(RenameCommands("ok", bad).Text, "");
  EXPECT_EQ(RenameCommands(bad, "ok").Text, "");
  EXPECT_EQ(ChmodCommands("755", {bad}).Text, "");
  EXPECT_EQ(ChmodCommands(bad, {"ok"}).Text, "");
  EXPECT_EQ(MakeDirCommands(bad).Text, "");
}

// The lambda makes each label the test's name suffix. The Zero case is built with an explicit
// length of 3 so the NUL stays inside the string instead of ending it.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         ::testing::Values(TRefusedCase{"LineFeed", "a\nDELE b"},
                                           TRefusedCase{"CarriageReturn", "a\rDELE b"},
                                           TRefusedCase{"Zero", std::string("a\0b", 3)},
                                           TRefusedCase{"Semicolon", "a;DELE b"}, TRefusedCase{"Empty", ""}),
                         [](const auto& param) { return std::string(param.param.Label); });

TEST(FileCommandLists, RenameIsOneListOfTwoCommands) {
  EXPECT_EQ(RenameCommands("old", "new").Text, "RNFR old;RNTO new;");
  EXPECT_EQ(RenameCommands("a name with blanks", "b").Text, "RNFR a name with blanks;RNTO b;");
}

// The ".." row gets no SITE CHMOD; every other name gets one with the same mode.
TEST(FileCommandLists, ChmodSendsOneSiteCommandPerNameButTheParent) {
  EXPECT_EQ(ChmodCommands("750", {"..", "x", "y"}).Text, "SITE CHMOD 750 x;SITE CHMOD 750 y;");
}

TEST(FileCommandLists, MakeDirAndTypedCommands) {
  EXPECT_EQ(MakeDirCommands("new dir").Text, "MKD new dir;");
  // A typed list keeps its own separators.
  EXPECT_EQ(TypedCommands("SITE HELP;NOOP").Text, "SITE HELP;NOOP");
  // A line break anywhere in a typed list empties the whole list rather than splitting it.
  EXPECT_EQ(TypedCommands("NOOP\r\nDELE x").Text, "");
}

}  // namespace

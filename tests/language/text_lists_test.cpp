/*
 * Tests TTextListRegistry and LoadTextLists. The registry keeps section names with pointers to
 * their text lists, in registration order, and refuses a name given twice. LoadTextLists goes
 * through those lists in that order, reading each one's section from the loader's file. Each list
 * replaces only as many texts as it already holds. A missing section throws and leaves the later
 * lists at their defaults.
 */
#include "language/text_lists.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "language/res_loader.h"
#include "platform/replaceable_texts.h"
#include "tests/support/temp_folder.h"

using drelm::language::ELanguageFileError;
using drelm::language::LoadTextLists;
using drelm::language::TResLoader;
using drelm::language::TTextListRegistry;
using drelm::platform::TReplaceableTexts;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

using TTexts = std::vector<std::string>;

class TextLists : public ::testing::Test {
 protected:
  void Write(const std::string& content) {
    WriteFile(folder / "language.dat", content);
    loader.Filename = (folder / "language.dat").string();
  }

  TTempFolder folder{"drelm-text-lists"};
  // The loader is not primed with a version; LoadTextLists does not need one here.
  TResLoader loader;
  TReplaceableTexts first{{"one", "two"}};
  TReplaceableTexts second{{"three"}};
  TReplaceableTexts third{{"four", "five", "six"}};
  TTextListRegistry lists;
};

TEST_F(TextLists, KeepsTheListsInTheOrderOfRegistration) {
  lists.Register("First", first);
  lists.Register("Second", second);
  lists.Register("Third", third);
  ASSERT_EQ(lists.Lists().size(), 3u);
  EXPECT_EQ(lists.Lists()[0].Section, "First");
  EXPECT_EQ(lists.Lists()[0].Texts, &first);
  EXPECT_EQ(lists.Lists()[1].Section, "Second");
  EXPECT_EQ(lists.Lists()[1].Texts, &second);
  EXPECT_EQ(lists.Lists()[2].Section, "Third");
  EXPECT_EQ(lists.Lists()[2].Texts, &third);
}

TEST_F(TextLists, ASectionRegisteredTwiceIsRefused) {
  lists.Register("First", first);
  EXPECT_THROW(lists.Register("First", second), std::invalid_argument);
  ASSERT_EQ(lists.Lists().size(), 1u);
  EXPECT_EQ(lists.Lists()[0].Texts, &first);
}

// Sections are found wherever they sit in the file. First keeps only two of its three lines
// ("drei" is dropped), and Third's single line leaves "five" and "six" in place.
TEST_F(TextLists, EachListTakesAsManyLinesAsItHasTexts) {
  lists.Register("First", first);
  lists.Register("Third", third);
  Write("<Third>\r\nvier\r\n</Third>\r\n<First>\r\neins\r\nzwei\r\ndrei\r\n</First>\r\n");
  LoadTextLists(loader, lists);
  EXPECT_EQ(first.All(), (TTexts{"eins", "zwei"}));
  EXPECT_EQ(third.All(), (TTexts{"vier", "five", "six"}));
}

TEST_F(TextLists, AMissingSectionStopsTheListsAfterIt) {
  lists.Register("First", first);
  lists.Register("Second", second);
  lists.Register("Third", third);
  // Second has no section, so the load stops there. Third keeps its defaults even though its
  // section is in the file.
  Write("<First>\r\neins\r\n</First>\r\n<Third>\r\nvier\r\n</Third>\r\n");
  try {
    LoadTextLists(loader, lists);
    FAIL() << "no error";
  } catch (const ELanguageFileError& error) {
    EXPECT_STREQ(error.what(), "section not found");
  }
  EXPECT_EQ(first.All(), (TTexts{"eins", "two"}));
  EXPECT_EQ(second.All(), second.Defaults());
  EXPECT_EQ(third.All(), third.Defaults());
}

TEST_F(TextLists, WithoutAFileOrWithoutListsNothingChanges) {
  lists.Register("First", first);
  loader.Filename = (folder / "language.dat").string();
  EXPECT_NO_THROW(LoadTextLists(loader, lists));
  EXPECT_EQ(first.All(), first.Defaults());
  Write("<First>\r\neins\r\n</First>\r\n");
  // A temporary empty registry: the file exists but no list is touched.
  EXPECT_NO_THROW(LoadTextLists(loader, TTextListRegistry()));
  EXPECT_EQ(first.All(), first.Defaults());
}

}  // namespace

// The bookmark manager's texts and the language file: its sections replace
// the window's caption, the list's columns and the items of its four menus
// by component name; a file without them keeps the built-in texts.
#include "bookmarks/bookmark_manager_texts.h"

#include <gtest/gtest.h>

#include "bookmarks/bookmark_manager_form.h"
#include "bookmarks/bookmark_manager_names.h"
#include "language/res_loader.h"
#include "tests/support/temp_folder.h"

namespace drelm::bookmarks {
namespace {

using namespace bookmark_names;

// A language file with only its version block and an empty Strings section; loaded alone, it holds
// none of the bookmark manager's sections.
const char* const kVerInfo =
    "<VerInfo>\r\nVersion=13207\r\nLanguage=Deutsch\r\n</VerInfo>\r\n<Strings>\r\n</Strings>\r\n";

class BookmarkManagerTexts : public ::testing::Test {
 protected:
  // Writes the content as the language file, points the loader at it with the required version and
  // loads its strings; each test calls this before TranslateBookmarkManager.
  void Load(const std::string& content) {
    testing::WriteFile(folder / "language.dat", content);
    loader.Filename = (folder / "language.dat").string();
    loader.RequiredVersion = language::kRequiredLanguageVersion;
    loader.LoadStrings();
  }

  testing::TTempFolder folder{"drelm-bookmark-texts"};
  language::TResLoader loader;
  // Starts with the built-in English texts, which each test checks against.
  TBookmarkManagerTexts texts;
};

// Each element's Tag is the selection mask that decides when it is enabled; 0 means always
// enabled.
TEST_F(BookmarkManagerTexts, BuiltInTextsAndMasks) {
  EXPECT_EQ(texts.Caption(kForm), "Bookmarks");
  EXPECT_EQ(texts.Element(kBookmarkList).Items,
            (std::vector<std::string>{"Description", "Host", "Username", "Directory"}));
  struct Case {
    const char* name;
    const char* caption;
    int mask;
  };
  for (const Case& c : {Case{kDeleteFolderItem, "Delete Folder", kNeedsFolder},
                        Case{kListAddURLItem, "Add URL (Clipboard)", kNeedsFolder},
                        Case{kDeleteBookmarkItem, "Delete Bookmark", kNeedsBookmarks},
                        Case{kListConnectItem, "Connect", kNeedsOneBookmark},
                        Case{kSecureBookmarkItem, "Secure Bookmark", kNeedsOneBookmark},
                        Case{kFindItem, "Find ...", 0}, Case{kShowDetailsItem, "Show Details", 0}}) {
    EXPECT_EQ(texts.Caption(c.name), c.caption) << c.name;
    EXPECT_EQ(texts.Element(c.name).Tag, c.mask) << c.name;
  }
  EXPECT_EQ(texts.Element(kConnectItem).ShortCut, "Ctrl+C");
  EXPECT_EQ(texts.Element(kFindItem).ShortCut, "Ctrl+F");
}

TEST_F(BookmarkManagerTexts, LanguageSectionsReplaceCaptionsColumnsAndMenuItems) {
  // Names are matched within their own section: AddFolder1 under BMPopup leaves the main menu's
  // item alone, and Connect2 and DeleteFolder2 change only the popup items, leaving "Connect" and
  // "Delete Folder". "@" separates columns, so in "Beschreibung@@Benutzer" the empty second column
  // keeps "Host" and the missing fourth keeps "Directory".
  Load(std::string(kVerInfo) +
       "<BookmarkForm>\r\nBookmarkForm=Lesezeichen\r\nListView1=Beschreibung@@Benutzer\r\n"
       "ConnectButton=Verbinden\r\n</BookmarkForm>\r\n"
       "<BookmarkForm.MainMenu>\r\nFolder1=&Ordner\r\nAddFolder1=Ordner anlegen\r\n"
       "FindByHost1=Nach &Rechner suchen\r\n</BookmarkForm.MainMenu>\r\n"
       "<BookmarkForm.ViewStyleMenu>\r\nShowDetails1=Details\r\n</BookmarkForm.ViewStyleMenu>\r\n"
       "<BookmarkForm.TreePopup>\r\nDeleteFolder2=Ordner entfernen\r\n</BookmarkForm.TreePopup>\r\n"
       "<BookmarkForm.BMPopup>\r\nConnect2=Verbinden\r\nAddFolder1=falsch\r\n</BookmarkForm.BMPopup>\r\n");
  TranslateBookmarkManager(loader, texts);
  EXPECT_EQ(texts.Caption(kForm), "Lesezeichen");
  EXPECT_EQ(texts.Element(kBookmarkList).Items,
            (std::vector<std::string>{"Beschreibung", "Host", "Benutzer", "Directory"}));
  EXPECT_EQ(texts.Caption(kConnectButton), "Verbinden");
  EXPECT_EQ(texts.Caption(kCloseButton), "Close");
  EXPECT_EQ(texts.Caption(kFolderMenu), "&Ordner");
  EXPECT_EQ(texts.Caption(kAddFolderItem), "Ordner anlegen");
  EXPECT_EQ(texts.Caption(kFindByHostItem), "Nach &Rechner suchen");
  EXPECT_EQ(texts.Caption(kShowDetailsItem), "Details");
  EXPECT_EQ(texts.Caption(kShowIconsItem), "Show Icons");
  EXPECT_EQ(texts.Caption(kTreeDeleteFolderItem), "Ordner entfernen");
  EXPECT_EQ(texts.Caption(kDeleteFolderItem), "Delete Folder");
  EXPECT_EQ(texts.Caption(kListConnectItem), "Verbinden");
  EXPECT_EQ(texts.Caption(kConnectItem), "Connect");
}

TEST_F(BookmarkManagerTexts, AFileWithoutTheSectionsKeepsTheBuiltInTexts) {
  Load(kVerInfo);
  // The missing sections raise ELanguageFileError, and no text has changed by the time it is
  // thrown.
  EXPECT_THROW(TranslateBookmarkManager(loader, texts), language::ELanguageFileError);
  EXPECT_EQ(texts.Caption(kForm), "Bookmarks");
  EXPECT_EQ(texts.Caption(kAddFolderItem), "Add Folder");

  // A file too old for this program changes nothing, sections or not.
  Load(
      "<VerInfo>\r\nVersion=13146\r\n</VerInfo>\r\n<BookmarkForm>\r\nBookmarkForm=Alt\r\n</"
      "BookmarkForm>\r\n");
  EXPECT_NO_THROW(TranslateBookmarkManager(loader, texts));
  EXPECT_EQ(texts.Caption(kForm), "Bookmarks");
}

}  // namespace
}  // namespace drelm::bookmarks

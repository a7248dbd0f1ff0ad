// The main window and the bookmark manager: "Add Bookmark ..." from a
// running session, connecting with a bookmark, and bookmarks that must not
// reach a server.
#include <gtest/gtest.h>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_manager_names.h"
#include "client/bookmark_values.h"
#include "tests/client/browsing_harness.h"

namespace drelm::client::test {
namespace {

using Bookmarks = TBrowsingTest;

// Reads the bookmark file the main form wrote into the test's folder.
void LoadFileTree(const TTempFolder& folder, bookmarks::TBookmarkTree& tree) {
  bookmarks::LoadBookmarkFile((folder / bookmarks::kBookmarkFileName).string(), tree, {});
}

// The first prompt answer gives a description, and the nullopt answer is a cancelled prompt. Both
// clicks still save a bookmark, and both land in the one folder named by the DefaultFolder
// message.
TEST_F(Bookmarks, AddBookmarkKeepsTheSessionInTheDefaultFolder) {
  TMainForm& form = Connected();
  view->PromptAnswers = {std::string("My server"), std::nullopt};
  form.AddBookmark1Click();
  form.AddBookmark1Click();  // cancelled description: still added, without one
  bookmarks::TBookmarkTree tree;
  LoadFileTree(folder, tree);
  // PreOrder holds one entry, the default folder, which contains both bookmarks.
  ASSERT_EQ(tree.PreOrder().size(), 1u);
  const bookmarks::TBookmarkFolder& saved = *tree.PreOrder()[0];
  EXPECT_EQ(saved.Name, form.Message(language::TMessageId::DefaultFolder));
  ASSERT_EQ(saved.Bookmarks.size(), 2u);
  const bookmarks::TBookmarkData& first = saved.Bookmarks[0];
  EXPECT_EQ(first.Description, "My server");
  // The saved fields come from the running session: the loopback host, the scripted server's port,
  // the anonymous user and the root folder.
  EXPECT_EQ(first.Hostname, "127.0.0.1");
  EXPECT_EQ(first.Port, server.Port());
  EXPECT_EQ(first.Username, "anonymous");
  EXPECT_EQ(first.RemoteDir, "/");
  EXPECT_EQ(saved.Bookmarks[1].Description, "");
  // The description is asked for under the NewBookmark caption.
  EXPECT_EQ(view->Prompts.at(0).Caption, form.Message(language::TMessageId::NewBookmark));
}

// Out-of-range values are clamped before use: retries and timeout of 0 become at least 1, and an
// idle timeout of 60000 is held at 3600 or less.
TEST_F(Bookmarks, ABookmarkOpensASessionInItsRemoteFolder) {
  ServeTree();
  server.Start();
  TMainForm& form = Start();
  bookmarks::TBookmarkData b;
  b.Hostname = "127.0.0.1";
  b.Username = "anonymous";
  b.Password = "guest@example.com";
  b.Port = server.Port();
  b.RemoteDir = "/pub";
  b.ConRetries = 0;  // out of range numbers are clamped, not sent as they are
  b.Timeout = 0;
  b.Idletimeout = 60000;
  ASSERT_TRUE(form.ConnectToBookmark(b));
  EXPECT_GE(form.DrelmControl1.ConRetries, 1);
  EXPECT_GE(form.DrelmControl1.Timeout, 1);
  EXPECT_LE(form.DrelmControl1.Idletimeout, 3600);
  // On failure the message carries server.WaitDone() to show what the server saw.
  EXPECT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();
  const std::vector<std::string> rows = Rows();
  // "big.iso" is a file of /pub, so finding it shows the session opened in the bookmark's
  // RemoteDir and not at the root.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "big.iso"), rows.end());
}

TEST_F(Bookmarks, BookmarksWithLineBreaksAreNotSent) {
  TMainForm& form = Start();
  // Each break (CR LF with a command, NUL, LF) is appended to each of the four text fields in
  // turn, giving twelve bookmarks.
  const std::string breaks[] = {"\r\nDELE x", std::string(1, '\0'), "\n"};
  for (const std::string& bad : breaks) {
    for (int field = 0; field < 4; ++field) {
      bookmarks::TBookmarkData b;
      b.Hostname = "127.0.0.1";
      b.RemoteDir = "/";
      // Pointers let the loop index pick which field gets the bad text.
      std::string* fields[] = {&b.Hostname, &b.Username, &b.Password, &b.RemoteDir};
      *fields[field] += bad;
      EXPECT_FALSE(BookmarkUsable(b));
      EXPECT_FALSE(form.ConnectToBookmark(b));
    }
  }
  // sent holds the commands the server received; none of the twelve bookmarks may have produced
  // one.
  EXPECT_TRUE(sent.empty());
}

TEST_F(Bookmarks, ShowDetailsIsRestoredAndStoredBySettings) {
  // The stored setting reaches both the main form and the bookmark manager. WriteAll saves the
  // manager's current flag, and SetBookmarkShowDetails pushes a new value back into the manager.
  Store("BookmarkShowDetails", 1);
  TMainForm& form = Start();
  EXPECT_TRUE(form.BookmarkShowDetails());
  bookmarks::TBookmarkForm& manager = form.BookmarkForm();
  EXPECT_TRUE(manager.ShowDetails);
  manager.ShowDetails = false;  // the user chose "Show Icons"
  form.DataModule1->WriteAll();
  EXPECT_FALSE(form.DataModule1->Bool("BookmarkShowDetails").Value());
  form.SetBookmarkShowDetails(true);
  EXPECT_TRUE(manager.ShowDetails);
}

// A language file with the sections the main window reads, and `more`.
void WriteLanguageFile(const TTempFolder& folder, const std::string& more) {
  // Every section is an empty pair of tags on CR LF lines. `more` is appended after the last one.
  drelm::testing::WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13207\r\n</VerInfo>\r\n<Strings>\r\n</Strings>\r\n<DrelmDisplay>\r\n"
      "</DrelmDisplay>\r\n<FTPStrings>\r\n</FTPStrings>\r\n<Sockets>\r\n</Sockets>\r\n"
      "<DialogCaptions>\r\n</DialogCaptions>\r\n<Mainform>\r\n</Mainform>\r\n"
      "<Mainform.MainMenu>\r\n</Mainform.MainMenu>\r\n<Mainform.ThreadPopupMenu>\r\n"
      "</Mainform.ThreadPopupMenu>\r\n<Mainform.LocalMenu>\r\n</Mainform.LocalMenu>\r\n"
      "<Mainform.RemoteMenu>\r\n</Mainform.RemoteMenu>\r\n<Mainform.TrayPopupMenu>\r\n"
      "</Mainform.TrayPopupMenu>\r\n" +
          more);
}

// The manager takes its texts from the language file when the main window
// makes it; a file without its sections shows why and keeps the built-in texts.
TEST_F(Bookmarks, TheManagerTakesItsTextsFromTheLanguageFile) {
  // Only three captions are given. The other manager sections are present but empty.
  WriteLanguageFile(folder,
                    "<BookmarkForm>\r\nBookmarkForm=Lesezeichen\r\n</BookmarkForm>\r\n"
                    "<BookmarkForm.MainMenu>\r\nFolder1=&Ordner\r\n</BookmarkForm.MainMenu>\r\n"
                    "<BookmarkForm.ViewStyleMenu>\r\n</BookmarkForm.ViewStyleMenu>\r\n"
                    "<BookmarkForm.TreePopup>\r\n</BookmarkForm.TreePopup>\r\n"
                    "<BookmarkForm.BMPopup>\r\nConnect2=Verbinden\r\n</BookmarkForm.BMPopup>\r\n");
  TMainForm& form = Start();
  const std::size_t boxes = view->Boxes.size();
  const bookmarks::TBookmarkManagerTexts& texts = form.BookmarkForm().Texts();
  EXPECT_EQ(texts.Caption(bookmarks::bookmark_names::kForm), "Lesezeichen");
  EXPECT_EQ(texts.Caption(bookmarks::bookmark_names::kFolderMenu), "&Ordner");
  EXPECT_EQ(texts.Caption(bookmarks::bookmark_names::kListConnectItem), "Verbinden");
  // No message box is shown when all the manager's sections are found.
  EXPECT_EQ(view->Boxes.size(), boxes);
}

TEST_F(Bookmarks, AFileWithoutTheManagersSectionsKeepsItsTexts) {
  WriteLanguageFile(folder, "");
  TMainForm& form = Start();
  const std::size_t boxes = view->Boxes.size();
  const bookmarks::TBookmarkManagerTexts& texts = form.BookmarkForm().Texts();
  EXPECT_EQ(texts.Caption(bookmarks::bookmark_names::kForm), "Bookmarks");
  EXPECT_EQ(texts.Caption(bookmarks::bookmark_names::kFolderMenu), "&Folder");
  // A missing section adds exactly one message box, and the built-in captions stay in place.
  ASSERT_EQ(view->Boxes.size(), boxes + 1);
  EXPECT_EQ(view->Boxes.back().Text, "section not found");
}

TEST(BookmarkValues, URLsBecomeBookmarks) {
  // The 70000 timeout is kept only in its low 16 bits: 70000 − 65536 = 4464.
  const TBookmarkNumbers numbers{7, 70000, 9, 11};
  // The scheme matches regardless of letter case. User, password, host, port and path come from
  // the URL, and the path keeps its trailing slash.
  const auto made = BookmarkFromURL("FTP://bob:pw@files.example:2121/pub/x/", numbers);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Hostname, "files.example");
  EXPECT_EQ(made->Username, "bob");
  EXPECT_EQ(made->Password, "pw");
  EXPECT_EQ(made->Port, 2121);
  EXPECT_EQ(made->RemoteDir, "/pub/x/");
  EXPECT_EQ(made->ConRetries, 7);
  EXPECT_EQ(made->Timeout, 70000 & 0xFFFF);
  EXPECT_TRUE(made->UseProxy);
  // Refused: a text without a scheme, an encoded CR LF in the path, a port above 65535, and an
  // empty text.
  for (const char* bad : {"files.example", "ftp://h/%0d%0aDELE", "ftp://h:99999/", ""})
    EXPECT_FALSE(BookmarkFromURL(bad, numbers)) << bad;
}

}  // namespace
}  // namespace drelm::client::test

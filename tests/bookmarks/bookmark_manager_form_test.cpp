// The bookmark manager's logic with its dialogs replaced by scripted
// answers: folders, bookmarks, secured bookmarks, search, drops, and the
// loading and saving of the file around each showing.
#include "bookmarks/bookmark_manager_form.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/bookmarks/bookmark_file_bytes.h"
#include "tests/support/temp_folder.h"

using namespace drelm::bookmarks;
using namespace drelm::testing;
namespace lang = drelm::language;

namespace {

// Builds a plain, unsecured bookmark with a fixed user, the directory /pub and port 21, so status
// lines in the tests read like "a.example:21 /pub"; only host and description vary.
TBookmarkData Server(const std::string& host, const std::string& description) {
  TBookmarkData b;
  b.Hostname = host;
  b.Username = "user";
  b.Description = description;
  b.RemoteDir = "/pub";
  b.Port = 21;
  return b;
}

// Scripted dialogs: each prompt takes the next answer; nullopt cancels.
class BookmarkManager : public ::testing::Test {
 protected:
  // Every hook either writes into a fixture field or reads the next scripted answer, so a test
  // queues answers before calling the form and checks the recorded fields afterwards; the form is
  // built only once all hooks are set.
  BookmarkManager() {
    TBookmarkFormHooks hooks;
    // Records what the dialog was opened with (nullopt when it starts cleared) and returns the
    // next queued answer; an empty queue answers nullopt, which the form takes as a cancel.
    hooks.RunConnectDialog = [this](const std::optional<TBookmarkData>& fill) {
      dialogFills.push_back(fill);
      auto answer = dialogAnswers.empty() ? std::nullopt : dialogAnswers.front();
      if (!dialogAnswers.empty()) dialogAnswers.pop_front();
      return answer;
    };
    // Shared by both password hooks, so captions holds old- and new-password prompts in the order
    // they were asked; a nullopt entry or an empty queue cancels, and a nullopt entry is still
    // consumed so the next prompt gets the following answer.
    const auto ask = [this](const std::string& caption, std::string& answer) {
      captions.push_back(caption);
      if (passwords.empty() || !passwords.front()) {
        if (!passwords.empty()) passwords.pop_front();
        return false;
      }
      answer = *passwords.front();
      passwords.pop_front();
      return true;
    };
    hooks.AskPassword = ask;
    hooks.AskNewPassword = ask;
    // Records the question with a "?" prefix and answers with yes, which a test sets to false to
    // refuse.
    hooks.ConfirmWarning = [this](const std::string& q) {
      shown.push_back("?" + q);
      return yes;
    };
    // The prefixes ("!" for warnings, none for messages, "error " for errors) let one vector
    // record all three kinds in the order they appeared.
    hooks.ShowWarning = [this](const std::string& t) { shown.push_back("!" + t); };
    hooks.ShowMessage = [this](const std::string& t) { shown.push_back(t); };
    hooks.ShowError = [this](const std::string& t) { shown.push_back("error " + t); };
    // Every text the form fetches by id comes back as "msg" plus the id's number, so the expected
    // "msgNN" strings are just ids; literal texts such as "Default" or "Invalid URL" come from the
    // form itself.
    hooks.Message = [](lang::TMessageId id) { return "msg" + std::to_string(static_cast<int>(id)); };
    hooks.BookmarkFromURL = [](std::string_view text) -> std::optional<TBookmarkData> {
      if (text.substr(0, 6) != "ftp://") return std::nullopt;
      return Server(std::string(text.substr(6)), "");
    };
    // Records the row the form puts into caption editing after adding a bookmark.
    hooks.EditCaption = [this](int row) { editedRows.push_back(row); };
    hooks.SetStartRemoteDir = [this](const std::string& dir) { startRemoteDir = dir; };
    form = std::make_unique<TBookmarkForm>(file, TBookmarkDefaults{5, 30}, hooks);
  }

  // Folders by pre-order position, the root not counted (one folder gives a size of 1): 0 is the
  // first top-level folder and 1 the next in pre-order, such as its first subfolder; at() throws
  // on a missing index, failing the test.
  TBookmarkFolder& Folder(std::size_t preOrderIndex) { return *form->Tree().PreOrder().at(preOrderIndex); }

  TTempFolder folder{"drelm-bookmark-manager"};
  // The bookmark file's path inside the temporary folder; it exists only once a test writes it or
  // the form saves.
  std::string file = (folder / kBookmarkFileName).string();
  std::deque<std::optional<TBookmarkData>> dialogAnswers;
  // What each opening of the connect dialog was filled with, in order.
  std::vector<std::optional<TBookmarkData>> dialogFills;
  std::deque<std::optional<std::string>> passwords;
  std::vector<std::string> captions, shown;
  std::vector<int> editedRows;
  std::string startRemoteDir;
  // The answer given to every confirmation question.
  bool yes = true;
  // Declared last, so it is destroyed before the queues, vectors and temporary folder that its
  // hooks and file path refer to.
  std::unique_ptr<TBookmarkForm> form;
};

// A missing file loads as an empty tree and shows nothing; mask 0 is always enabled, while
// kNeedsFolder waits for a folder. The dialog's description "ignored" is not kept: the new
// bookmark takes its host as description, and row 0 is put into caption editing.
TEST_F(BookmarkManager, WithoutAFileAddBookmarkWaitsForAFolder) {
  form->Show();
  EXPECT_TRUE(form->Tree().Empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(form->Enabled(kNeedsFolder));
  EXPECT_TRUE(form->Enabled(0));
  form->AddFolder();
  EXPECT_TRUE(form->Enabled(kNeedsFolder));
  dialogAnswers.push_back(Server("ftp.example.org", "ignored"));
  form->AddBookmark();
  ASSERT_EQ(form->SelectedFolder()->Bookmarks.size(), 1u);
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].Description, "ftp.example.org");
  EXPECT_EQ(dialogFills.at(0), std::nullopt);  // the dialog starts cleared
  EXPECT_EQ(editedRows, std::vector<int>{0});
}

// Renaming a folder or a bookmark to the empty string stores "Default" instead; a non-empty name
// is stored as given.
TEST_F(BookmarkManager, EmptyNamesBecomeDefault) {
  form->AddFolder();
  form->RenameFolder(*form->SelectedFolder(), "");
  EXPECT_EQ(form->SelectedFolder()->Name, "Default");
  form->SelectedFolder()->Bookmarks.push_back(Server("h", "old"));
  form->RenameBookmark(0, "");
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].Description, "Default");
  form->RenameBookmark(0, "Mirror");
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].Description, "Mirror");
}

// The status line is "host:port directory" for one selected row and empty for several; a secured
// bookmark hides its directory, leaving "s.example:21 " with its trailing space. In the rows, a
// secured bookmark shows "***" for host, user and directory with image 2, and a plain one shows
// image 0.
TEST_F(BookmarkManager, SelectionDrivesMasksAndStatusLine) {
  form->AddFolder();
  TBookmarkData secured = Server("s.example", "S");
  secured.UsagePassword = "pw";
  form->SelectedFolder()->Bookmarks = {Server("a.example", "A"), secured};
  form->SelectRows({0});
  EXPECT_EQ(form->StatusLine(), "a.example:21 /pub");
  EXPECT_TRUE(form->Enabled(kNeedsOneBookmark | kNeedsBookmarks));
  form->SelectRows({1});
  EXPECT_EQ(form->StatusLine(), "s.example:21 ");
  form->SelectRows({0, 1});
  EXPECT_EQ(form->StatusLine(), "");
  EXPECT_FALSE(form->Enabled(kNeedsOneBookmark));
  EXPECT_TRUE(form->Enabled(kNeedsBookmarks));
  form->SelectRows({});
  EXPECT_FALSE(form->Enabled(kNeedsBookmarks));
  const auto rows = form->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Host, "a.example:21");
  EXPECT_EQ(rows[0].Image, 0);
  EXPECT_EQ(rows[1].Host, "***");
  EXPECT_EQ(rows[1].Username, "***");
  EXPECT_EQ(rows[1].Directory, "***");
  EXPECT_EQ(rows[1].Image, 2);
}

// Three answers to the usage-password prompt: the right one makes Connect return true, a wrong one
// shows warning msg61 and returns false, and a cancel returns false with no warning.
TEST_F(BookmarkManager, ConnectToSecuredBookmark) {
  struct Case {
    std::optional<std::string> answer;
    bool closes;
    bool warned;
  };
  const Case cases[] = {{"right", true, false}, {"wrong", false, true}, {std::nullopt, false, false}};
  for (const Case& c : cases) {
    shown.clear();
    // The selection is dropped before the tree is cleared, so the form does not keep a folder that
    // the clear removes.
    form->SelectFolder(nullptr);
    form->Tree().Clear();
    form->AddFolder();
    TBookmarkData b = Server("s.example", "S");
    b.UsagePassword = "right";
    b.RemoteDir = "/secret";
    form->SelectedFolder()->Bookmarks.push_back(b);
    form->SelectRows({0});
    // One answer for the single prompt Connect asks; the nullopt case cancels it.
    passwords = {c.answer};
    EXPECT_EQ(form->Connect(), c.closes);
    EXPECT_EQ(shown == std::vector<std::string>{"!msg61"}, c.warned);
    EXPECT_EQ(startRemoteDir, "/secret");
  }
  // Every case asked the same prompt, captioned by message id 92.
  EXPECT_EQ(captions.back(), "msg92");
}

// A bookmark without a usage password connects at once, asks no password and becomes
// ChosenBookmark.
TEST_F(BookmarkManager, PlainBookmarkConnectsWithoutAPrompt) {
  form->AddFolder();
  form->SelectedFolder()->Bookmarks.push_back(Server("a.example", "A"));
  form->SelectRows({0});
  EXPECT_TRUE(form->Connect());
  ASSERT_TRUE(form->ChosenBookmark());
  EXPECT_EQ(form->ChosenBookmark()->Hostname, "a.example");
  EXPECT_TRUE(captions.empty());
}

// Securing an unprotected bookmark asks only for a new password (msg91); securing a protected one
// asks for the old password first (msg90) and stops with warning msg61 if it is wrong; editing
// asks for the old password under msg95. The edit dialog is filled with the current bookmark, and
// the result takes the new host while keeping the old description and usage password.
TEST_F(BookmarkManager, SecureThenEditAskTheirPasswords) {
  form->AddFolder();
  form->SelectedFolder()->Bookmarks.push_back(Server("a.example", "A"));
  form->SelectRows({0});
  passwords = {std::string("guard")};
  form->SecureBookmark();
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].UsagePassword, "guard");
  EXPECT_EQ(form->Rows()[0].Image, 2);

  passwords = {std::string("bad")};  // the old password is wrong: nothing changes
  form->SecureBookmark();
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].UsagePassword, "guard");
  EXPECT_EQ(shown.back(), "!msg61");

  passwords = {std::string("guard")};
  dialogAnswers.push_back(Server("b.example", "from dialog"));
  form->EditBookmark();
  const TBookmarkData& edited = form->SelectedFolder()->Bookmarks[0];
  EXPECT_EQ(edited.Hostname, "b.example");
  EXPECT_EQ(edited.Description, "A");
  EXPECT_EQ(edited.UsagePassword, "guard");
  EXPECT_EQ(dialogFills.back()->Hostname, "a.example");

  // The old password comes first, then the new one; an empty new password clears UsagePassword, so
  // Secured() turns false.
  passwords = {std::string("guard"), std::string("")};  // the empty password removes the protection
  form->SecureBookmark();
  EXPECT_FALSE(form->SelectedFolder()->Bookmarks[0].Secured());
  EXPECT_EQ(captions, (std::vector<std::string>{"msg91", "msg90", "msg95", "msg90", "msg91"}));
}

// FindNext starts after the current match: from folder 0 it finds row 0, then skips
// "other.example" to the subfolder's "MIRROR2.example", and a third call fails rather than
// wrapping back. By description, "thr" finds "Three", so case is ignored there too; empty text or
// no selected folder finds nothing.
TEST_F(BookmarkManager, FindByHostIgnoresCaseAndMovesOn) {
  form->AddFolder();
  form->SelectedFolder()->Bookmarks = {Server("mirror.example", "One"), Server("other.example", "Two")};
  // AddFolderBelow adds a subfolder of the selected folder and selects it, which makes it
  // Folder(1) in pre-order.
  form->AddFolderBelow();
  form->SelectedFolder()->Bookmarks = {Server("MIRROR2.example", "Three")};
  form->SelectFolder(&Folder(0));
  form->FindByHost = true;
  ASSERT_TRUE(form->FindNext("MIRROR"));
  EXPECT_EQ(form->SelectedFolder(), &Folder(0));
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{0});
  ASSERT_TRUE(form->FindNext("MIRROR"));
  EXPECT_EQ(form->SelectedFolder(), &Folder(1));
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{0});
  EXPECT_FALSE(form->FindNext("MIRROR"));
  form->FindByHost = false;
  form->SelectFolder(&Folder(0));
  ASSERT_TRUE(form->FindNext("thr"));
  EXPECT_EQ(form->SelectedFolder(), &Folder(1));
  EXPECT_FALSE(form->FindNext(""));
  form->SelectFolder(nullptr);
  EXPECT_FALSE(form->FindNext("One"));
}

// Folder 0 holds a child and a grandchild, three bookmarks in all. Refusing the question (msg93)
// changes nothing; confirming removes the whole subtree, clears the selection and leaves only the
// second top-level folder.
TEST_F(BookmarkManager, DeleteFolderRemovesItsSubtree) {
  form->AddFolder();
  form->SelectedFolder()->Bookmarks.push_back(Server("a", "a"));
  form->AddFolderBelow();
  form->SelectedFolder()->Bookmarks.push_back(Server("b", "b"));
  form->AddFolderBelow();
  form->SelectedFolder()->Bookmarks.push_back(Server("c", "c"));
  form->SelectFolder(nullptr);
  // With no folder selected, AddFolder adds at the top level.
  form->AddFolder();  // a second top-level folder stays
  form->SelectFolder(&Folder(0));
  yes = false;
  form->DeleteFolder();
  EXPECT_EQ(form->Tree().BookmarkCount(), 3);
  yes = true;
  form->DeleteFolder();
  EXPECT_EQ(form->Tree().BookmarkCount(), 0);
  EXPECT_EQ(form->Tree().PreOrder().size(), 1u);
  EXPECT_EQ(form->SelectedFolder(), nullptr);
  EXPECT_EQ(shown.back(), "?msg93");
}

// DropBookmarks moves the selected rows 0 and 2 from A to B in their order, so B gets "1" then "3"
// and A keeps "2". A folder cannot be dropped onto its own subfolder; dropped onto top-level C, A
// moves under it and B's level becomes 2 (C is 0, A is 1, B is 2).
TEST_F(BookmarkManager, DropsMoveBookmarksAndFolders) {
  form->AddFolder();  // A
  // References are kept across later adds, so the test relies on folders staying at their
  // addresses when others are added.
  TBookmarkFolder& a = *form->SelectedFolder();
  a.Bookmarks = {Server("1", "1"), Server("2", "2"), Server("3", "3")};
  form->AddFolderBelow();  // B under A
  TBookmarkFolder& b = *form->SelectedFolder();
  form->SelectFolder(&a);
  form->SelectRows({0, 2});
  form->DropBookmarks(a, b);
  ASSERT_EQ(b.Bookmarks.size(), 2u);
  EXPECT_EQ(b.Bookmarks[1].Hostname, "3");
  EXPECT_EQ(a.Bookmarks.size(), 1u);

  EXPECT_FALSE(form->DropFolder(a, b));  // onto its own subfolder: nothing changes
  EXPECT_EQ(b.Parent, &a);
  form->SelectFolder(nullptr);
  form->AddFolder();  // C, top level
  TBookmarkFolder& c = *form->SelectedFolder();
  EXPECT_TRUE(form->DropFolder(a, c));
  EXPECT_EQ(a.Parent, &c);
  EXPECT_EQ(b.Level(), 2);
}

// A drag notes the folder selected when it starts; the drop goes wherever
// the logic allows, whatever the folder selected meanwhile.
TEST_F(BookmarkManager, ADragMovesFromTheFolderSelectedAtItsStart) {
  form->AddFolder();  // A
  TBookmarkFolder& a = *form->SelectedFolder();
  a.Bookmarks = {Server("1", "1"), Server("2", "2")};
  form->AddFolderBelow();  // B under A
  TBookmarkFolder& b = *form->SelectedFolder();
  form->SelectFolder(nullptr);
  form->AddFolder();  // C, top level
  TBookmarkFolder& c = *form->SelectedFolder();

  // Before StartDrag there is no source: no folder accepts a drop, and Drop returns false.
  EXPECT_FALSE(form->CanDropOn(&c));  // no drag yet
  EXPECT_FALSE(form->Drop(TBookmarkDrag::Folder, c));
  form->SelectFolder(&a);
  form->SelectRows({1});
  // StartDrag notes folder A as the source; A itself and the root refuse the drop, while its
  // subfolder B accepts it.
  form->StartDrag();
  EXPECT_EQ(form->DragSourceFolder(), &a);
  EXPECT_FALSE(form->CanDropOn(&a));
  EXPECT_FALSE(form->CanDropOn(&form->Tree().Root()));
  EXPECT_TRUE(form->CanDropOn(&b));
  // The drop onto C moves row 1 ("2") out of A, even though CanDropOn was never asked about C.
  ASSERT_TRUE(form->Drop(TBookmarkDrag::Bookmarks, c));
  ASSERT_EQ(c.Bookmarks.size(), 1u);
  EXPECT_EQ(c.Bookmarks[0].Hostname, "2");
  EXPECT_EQ(a.Bookmarks.size(), 1u);
  EXPECT_EQ(form->DragSourceFolder(), nullptr);  // one drop per drag

  // A folder onto its own subfolder: refused, the tree stays as it was.
  form->SelectFolder(&a);
  form->StartDrag();
  EXPECT_TRUE(form->CanDropOn(&b));
  EXPECT_FALSE(form->Drop(TBookmarkDrag::Folder, b));
  EXPECT_EQ(b.Parent, &a);
  EXPECT_TRUE(form->Tree().IsRoot(a.Parent));
  // A new drag is started before the next drop onto C.
  form->StartDrag();
  EXPECT_TRUE(form->Drop(TBookmarkDrag::Folder, c));
  EXPECT_EQ(a.Parent, &c);
  EXPECT_EQ(b.Level(), 2);

  // Rows dragged with none selected move nothing.
  form->SelectFolder(&c);
  // Selecting C leaves no rows selected, so the bookmark drag has nothing to move.
  form->StartDrag();
  EXPECT_FALSE(form->Drop(TBookmarkDrag::Bookmarks, b));
  EXPECT_EQ(c.Bookmarks.size(), 1u);
}

TEST_F(BookmarkManager, AddURLFromTheClipboard) {
  form->AddFolder();
  form->AddURL("not a url");
  EXPECT_EQ(shown.back(), "Invalid URL");
  form->AddURL("ftp://files.example");
  ASSERT_EQ(form->SelectedFolder()->Bookmarks.size(), 1u);
  EXPECT_EQ(form->SelectedFolder()->Bookmarks[0].Description, "files.example");
  struct Case {
    const char* text;
    bool offered;
  };
  for (const Case& c :
       {Case{"FtP://x", true}, Case{"ftp://", true}, Case{"http://x", false}, Case{"ftp:/", false}})
    EXPECT_EQ(TBookmarkForm::ClipboardHoldsFtpURL(c.text), c.offered) << c.text;
}

// AddFromSession into an empty tree creates the folder named by message id 70 and saves at once:
// the file read back holds the bookmark without any Close.
TEST_F(BookmarkManager, AddFromSessionMakesTheDefaultFolderAndSaves) {
  form->Show();
  form->AddFromSession(Server("s.example", ""));
  ASSERT_EQ(form->Tree().PreOrder().size(), 1u);
  EXPECT_EQ(Folder(0).Name, "msg70");
  TBookmarkTree onDisk;
  LoadBookmarkFile(file, onDisk, {});
  EXPECT_EQ(onDisk.BookmarkCount(), 1);
}

// Show reloads only after the file's modification time moves. Close saved "Memory", so pushing the
// time 5 s ahead reloads that same content, and only a new write with a later time brings "Other".
TEST_F(BookmarkManager, ShowReloadsOnlyWhenTheFileChanged) {
  WriteFile(file, TBookmarkFileBytes().Folder("Disk", 0, 0).Text());
  form->Show();
  ASSERT_EQ(Folder(0).Name, "Disk");
  form->RenameFolder(Folder(0), "Memory");
  form->Show();  // unchanged on disk: the tree stays
  EXPECT_EQ(Folder(0).Name, "Memory");
  form->Close();
  form->Show();
  EXPECT_EQ(Folder(0).Name, "Memory");
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  form->Show();  // another copy of the program saved: reload
  EXPECT_EQ(Folder(0).Name, "Memory");
  WriteFile(file, TBookmarkFileBytes().Folder("Other", 0, 0).Text());
  // The time is pushed ahead because the write could land within the same timestamp as the last
  // save.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(10));
  form->Show();
  EXPECT_EQ(Folder(0).Name, "Other");
}

// The file ends early: Show reports the stream's "eof" through ShowError and keeps the one
// bookmark read before the end.
TEST_F(BookmarkManager, DamagedFileShowsTheErrorAndKeepsWhatWasRead) {
  WriteFile(file, TBookmarkFileBytes().Folder("Kept", 0, 3).Entry({"h", "u", "p", "d", "", "/r", ""}).Text());
  form->Show();
  EXPECT_EQ(shown.back(), "error eof");
  EXPECT_EQ(form->Tree().BookmarkCount(), 1);
}

// A failed save is reported with the "error " prefix, and the next Show still has the bookmark in
// the tree.
TEST_F(BookmarkManager, FailedSaveKeepsTheTreeInMemory) {
  form->Show();
  form->AddFolder();
  form->SelectedFolder()->Bookmarks.push_back(Server("keep.example", "Keep"));
  std::filesystem::create_directory(file);  // the file's place is taken: the rename fails
  form->Close();
  EXPECT_EQ(shown.back().rfind("error ", 0), 0u);
  form->Show();
  EXPECT_EQ(form->Tree().BookmarkCount(), 1);
}

}  // namespace

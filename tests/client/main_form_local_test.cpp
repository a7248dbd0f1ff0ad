// The main window's local pane (folders, files, free space, automatic
// updates), the connect dialog and the remote change-directory dialog as
// the window uses them, the listing progress, and the queue file dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "client/pane_sort.h"
#include "tests/client/browsing_harness.h"
#include "tests/support/scripted_form_view.h"

using namespace drelm::client;
using namespace drelm::client::test;
namespace connect_names = drelm::settings::connect_names;
namespace dialog_names = drelm::client::change_remote_dir_names;

namespace {

// Fixture for the local pane tests, built on TBrowsingTest. SetUp adds a "local" folder holding
// one subfolder "sub" and two files whose sizes differ: readme.nfo has 5 bytes and data.bin has 7
// bytes. The size sorts below depend on that difference.
class LocalPane : public TBrowsingTest {
 protected:
  // Returns the folder with a trailing slash, the same form LocalDir() reports, so the tests can
  // compare plain strings.
  std::string Local() const { return (folder / "local").string() + "/"; }
  void SetUp() override {
    TBrowsingTest::SetUp();
    std::filesystem::create_directories(folder / "local" / "sub");
    std::ofstream(folder / "local" / "readme.nfo") << "hello";
    std::ofstream(folder / "local" / "data.bin") << "1234567";
  }
  // Reads column 0 of every row in the pane's current order, ".." included, so that a sort can be
  // checked as one whole list.
  std::vector<std::string> LocalRows() {
    TPaneModel& pane = program->MainForm().LocalPane();
    std::vector<std::string> rows;
    for (int row = 0; row < pane.RowCount(); ++row) rows.push_back(pane.Text(row, 0));
    return rows;
  }
  // Selects one row by name and makes it the focused row too, as a click in the list view would.
  // The assertion stops the helper when the name is not listed.
  void PickLocal(TMainForm& form, const std::string& name) {
    const int row = form.LocalPane().FindName(name);
    ASSERT_GE(row, 0) << name;
    form.LocalPane().ViewSelected({row}, row);
  }
};

// The dialog's tree drawn nowhere; its showing runs a script.
class TScriptedTreeView : public TChangeRemoteDirView {
 public:
  // Holds a reference to the dialog form. The test detaches this view with AttachTreeView(nullptr)
  // before the view goes out of scope.
  explicit TScriptedTreeView(TChangeRemoteDirForm& form) : form_(form) {}
  std::function<void(TChangeRemoteDirForm&)> OnShow;
  std::vector<std::string> PathsShown;
  void ElementChanged(const drelm::forms::TElement&, drelm::forms::TElementProperty) override {}
  // Records the path the dialog holds at the moment it is shown, then runs the script, which
  // answers by clicking one of the dialog's buttons. Without a script, a showing only records the
  // path.
  void RunModal() override {
    PathsShown.push_back(form_.Path());
    if (OnShow) OnShow(form_);
  }
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  void TreeChanged(const TRemoteDirNode*) override {}
  void ShowSelectedNode(const TRemoteDirNode*) override {}

 private:
  TChangeRemoteDirForm& form_;
};

}  // namespace

// Covers the whole browsing path: filling the pane, the header and status panel 2, entering a
// folder by double click or Enter, going up with Backspace, opening files, a failed change, and
// the size sort with and without directories first.
TEST_F(LocalPane, ShowsTheFolderEntersFoldersOpensFilesAndGoesUp) {
  TMainForm& form = Start();
  form.ChangeLocalDir(Local());
  EXPECT_EQ(form.LocalDir(), Local());
  // Before any sort, the order of ".." and "sub" comes from the system's directory listing, so the
  // check only requires ".." in one of the first two rows.
  EXPECT_EQ(form.LocalPane().Icon(0) == kIconParent || form.LocalPane().Icon(1) == kIconParent, true)
      << "unsorted, directories come first in the order the system gives them";
  // A click on column 0 sorts by name with directories first: "..", then "sub", then the files in
  // alphabetical order.
  form.ListColumnClick(main_names::kLocalList, 0);
  EXPECT_EQ(LocalRows(), (std::vector<std::string>{"..", "sub", "data.bin", "readme.nfo"}));
  EXPECT_EQ(form.Element(main_names::kLocalHeader).Caption, Local());
  const std::string status = Panel(2);
  // rfind with position 0 matches only at the start, so this checks that the status begins with
  // the folder followed by "   [".
  EXPECT_EQ(status.rfind(Local() + "   [", 0), 0u) << status;
  EXPECT_THAT(status, ::testing::EndsWith(" MB free]"));

  PickLocal(form, "sub");
  form.ListDoubleClick(main_names::kLocalList);
  EXPECT_EQ(form.LocalDir(), Local() + "sub/");
  form.ListKeyUp(main_names::kLocalList, TListKey::Backspace, false);
  EXPECT_EQ(form.LocalDir(), Local());
  PickLocal(form, "sub");
  form.ListKeyUp(main_names::kLocalList, TListKey::Enter, false);
  EXPECT_EQ(form.LocalDir(), Local() + "sub/");
  form.ListKeyUp(main_names::kLocalList, TListKey::Backspace, false);

  // An .NFO file opens in the text viewer, any other file with the desktop.
  PickLocal(form, "readme.nfo");
  // Per the comment above, the .nfo file should open in one viewer whose caption is its full path.
  form.ListDoubleClick(main_names::kLocalList);
  ASSERT_EQ(form.Viewers().size(), 1u);
  EXPECT_EQ(form.Viewers().front()->Caption(), Local() + "readme.nfo");
  PickLocal(form, "data.bin");
  form.ListKeyUp(main_names::kLocalList, TListKey::Enter, false);
  EXPECT_EQ(desktop.Opened, (std::vector<std::string>{Local() + "data.bin"}));

  // This folder does not exist, so the change fails and the pane stays where it was.
  form.ChangeLocalDir(Local() + "missing");
  EXPECT_EQ(form.LocalDir(), Local()) << "a failed change keeps the folder";
  // The second click on column 1 reverses the size sort, which gives sort key -2. With directories
  // first, the rows are "..", "sub", data.bin (7 bytes), readme.nfo (5 bytes).
  form.ListColumnClick(main_names::kLocalList, 1);
  form.ListColumnClick(main_names::kLocalList, 1);
  EXPECT_EQ(LocalRows(), (std::vector<std::string>{"..", "sub", "data.bin", "readme.nfo"}));
  EXPECT_EQ(form.SortKey(drelm::settings::TPane::Local), -2);
  // Turning directories-first off mixes "sub" in among the files by size. The loop starts at row 2
  // so that each comparison pairs rows 1 and 2 onward and leaves ".." in row 0 out.
  form.DirsFirstClick(drelm::settings::TPane::Local);
  EXPECT_EQ(LocalRows()[0], "..");
  for (int row = 2; row < form.LocalPane().RowCount(); ++row)
    EXPECT_GE(form.LocalPane().Entry(row - 1)->Size, form.LocalPane().Entry(row)->Size)
        << "largest first, folders among the files";
}

// After a file appears, the watcher's notice leads to a re-read that lists it. Once the name
// shows, the update timer has stopped, so the re-read ran once and was not rescheduled. The
// updates button then toggles the watcher.
TEST_F(LocalPane, AChangeInTheFolderIsShownAfterOneDelayedReRead) {
  TMainForm& form = Start();
  form.ChangeLocalDir(Local());
  ASSERT_TRUE(form.DirChangeNotify1.Watching());
  std::ofstream(folder / "local" / "new.txt") << "x";
  ASSERT_TRUE(Wait([&] { return form.LocalPane().FindName("new.txt") >= 0; }));
  EXPECT_FALSE(form.DirUpdateTimerRunning());

  form.UserClick(main_names::kLocalUpdatesButton);
  EXPECT_FALSE(form.DirChangeNotify1.Enabled()) << "the button down switches the updates off";
  form.UserClick(main_names::kLocalUpdatesButton);
  EXPECT_TRUE(form.DirChangeNotify1.Enabled());
}

// Each timer tick redraws panel 3 with the next spinner frame. The cycle has four frames, so the
// fifth tick shows "|" again. The count stays at 0 bytes because no listing is under way.
TEST_F(LocalPane, TheListingProgressTurnsItsSpinner) {
  TMainForm& form = Start();
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    form.DirListTimerTimer();
    shown.push_back(Panel(3));
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Retrieving dir list: 0 bytes |", "Retrieving dir list: 0 bytes /",
                                      "Retrieving dir list: 0 bytes --", "Retrieving dir list: 0 bytes \\",
                                      "Retrieving dir list: 0 bytes |"}));
}

// The scripted connect dialog fills every field and presses OK. The local folder is typed without
// a slash and comes back as Local()+"sub/". The single-login choice sets MaxLogin to 1. Panel 3
// then shows the remote folder.
TEST_F(LocalPane, TheConnectDialogOpensASessionWithItsFolders) {
  ServeTree();
  server.Start();
  TMainForm& form = Start();
  connectView->Script.push_back([this](drelm::forms::TForm& f) {
    f.UserSetText(connect_names::kHostEdit, "127.0.0.1");
    f.UserSetValue(connect_names::kPortEdit, server.Port());
    f.UserSetChecked(connect_names::kPersonalRadio, true);
    f.UserSetText(connect_names::kUserEdit, "anonymous");
    f.UserSetText(connect_names::kPasswordEdit, "guest@example.com");
    f.UserSetText(connect_names::kRemoteDirEdit, "/pub");
    f.UserSetText(connect_names::kLocalDirEdit, Local() + "sub");
    f.UserSetChecked(connect_names::kSingleLoginRadio, true);
    f.UserClick(connect_names::kOkButton);
  });
  form.UserClick(main_names::kConnectButton);
  EXPECT_EQ(form.LocalDir(), Local() + "sub/");
  EXPECT_EQ(form.DrelmControl1.MaxLogin, 1);
  EXPECT_EQ(form.DrelmControl1.Port, server.Port());
  ASSERT_TRUE(Wait([&] { return form.RemotePane().FindName("big.iso") >= 0; })) << server.WaitDone();
  EXPECT_EQ(Panel(3), "/pub/");

  // The remote change-directory dialog starts at the current folder.
  TScriptedTreeView tree(form.ChangeRemoteDirForm);
  form.ChangeRemoteDirForm.AttachTreeView(&tree);
  tree.OnShow = [](TChangeRemoteDirForm& f) {
    f.UserSetText(dialog_names::kPathCombo, "/pub/sub");
    f.UserClick(dialog_names::kChangeButton);
  };
  // The dialog opens at the current remote folder "/pub/". The button stays disabled until the
  // server answers the change.
  form.UserClick(main_names::kChangeDirButton);
  EXPECT_EQ(tree.PathsShown, (std::vector<std::string>{"/pub/"}));
  EXPECT_FALSE(form.Enabled(main_names::kChangeDirButton)) << "until the change is answered";
  ASSERT_TRUE(Wait([&] { return Panel(3) == "/pub/sub/" && form.Enabled(main_names::kChangeDirButton); }));

  // A double click on the remote strip opens the dialog too, but only while
  // "Change Dir" may be used.
  tree.OnShow = [](TChangeRemoteDirForm& f) { f.UserClick(dialog_names::kCancelButton); };
  // This second showing starts at "/pub/sub/", the folder the previous change left.
  form.UserDoubleClick(main_names::kRemoteHeader);
  EXPECT_EQ(tree.PathsShown, (std::vector<std::string>{"/pub/", "/pub/sub/"}));
  // With "Change Dir" disabled, the double click opens nothing, so the list of shown paths keeps
  // its two entries.
  form.SetEnabled(main_names::kChangeDirButton, false);
  form.UserDoubleClick(main_names::kRemoteHeader);
  EXPECT_EQ(tree.PathsShown.size(), 2u);
  form.ChangeRemoteDirForm.AttachTreeView(nullptr);
}

// The cases run in order, and each one starts from the folder the case before it left. The dialog
// is told about every change of the pane's folder.
TEST_F(LocalPane, TheLocalChangeDirectoryDialogFollowsThePaneAndChangesOnOk) {
  TMainForm& form = Start();
  form.ChangeLocalDir(Local());
  TChangeLocalDirForm& dialog = form.ChangeLocalDirForm;
  EXPECT_EQ(dialog.TreeDirectory(), Local()) << "the dialog is told every new folder";
  drelm::testing::TScriptedFormView view(dialog);
  std::vector<std::string> shown;
  // Builds a script action. It records the path field at the moment of showing, picks a folder in
  // the tree, checks that the path field followed, and clicks the button unless the button is
  // null. The folder and the button are copied into the action, while the shown list is captured
  // by reference.
  const auto pick = [&](std::string folder, const char* button) {
    return [&shown, folder, button](drelm::forms::TForm& f) {
      auto& d = static_cast<TChangeLocalDirForm&>(f);
      shown.push_back(d.Path());
      d.UserSetText(change_local_dir_names::kTree, folder);
      EXPECT_EQ(d.Path(), folder) << "choosing in the tree fills the path field";
      if (button) d.UserClick(button);
    };
  };
  struct TCase {
    const char* how;  // which way the dialog is opened
    std::function<void()> open;
    drelm::testing::TScriptedFormView::TAction action;
    std::string expected;  // the local folder afterwards
  };
  // Starting in Local(), the cases go like this. OK moves to "sub/". Cancel keeps "sub/". A tree
  // double click returns to Local(). A typed "sub" resolves against Local(). A missing folder
  // leaves the pane at "sub/".
  const TCase cases[] = {
      {"menu item, OK", [&] { form.UserClick(main_names::kLocalChangeDirItem); },
       pick(Local() + "sub/", change_local_dir_names::kOkButton), Local() + "sub/"},
      {"strip double click, Cancel", [&] { form.UserDoubleClick(main_names::kLocalHeader); },
       pick(Local(), change_local_dir_names::kCancelButton), Local() + "sub/"},
      {"popup item, tree double click", [&] { form.UserClick(main_names::kLocalPopupChangeDirItem); },
       [&](drelm::forms::TForm& f) {
         pick(Local(), nullptr)(f);
         f.UserDoubleClick(change_local_dir_names::kTree);
       },
       Local()},
      {"typed relative path", [&] { form.UserClick(main_names::kLocalChangeDirItem); },
       [](drelm::forms::TForm& f) {
         f.UserSetText(change_local_dir_names::kPathEdit, "sub");
         f.UserClick(change_local_dir_names::kOkButton);
       },
       Local() + "sub/"},
      {"a folder that is not there", [&] { form.UserClick(main_names::kLocalChangeDirItem); },
       [&](drelm::forms::TForm& f) {
         f.UserSetText(change_local_dir_names::kPathEdit, Local() + "missing/");
         f.UserClick(change_local_dir_names::kOkButton);
       },
       Local() + "sub/"},
  };
  // Each action is queued just before the dialog opens. An empty script afterwards shows that the
  // dialog was shown and used the action.
  for (const TCase& c : cases) {
    view.Script.push_back(c.action);
    c.open();
    EXPECT_TRUE(view.Script.empty()) << c.how << ": the dialog was shown";
    EXPECT_EQ(form.LocalDir(), c.expected) << c.how;
  }
  // Only the three actions built by pick record a path. The first records Local(). The next two
  // both record "sub/", because the Cancel in the second case left the pane there.
  EXPECT_EQ(shown, (std::vector<std::string>{Local(), Local() + "sub/", Local() + "sub/"}))
      << "each showing starts at the pane's folder";
}

// The save dialog takes the single prepared answer and writes the queue file there. The load
// dialog that follows is cancelled and shows no message box. A file with unreadable content
// produces exactly one box.
TEST_F(LocalPane, QueueFilesAreChosenInFileDialogs) {
  TMainForm& form = Start();
  const std::string file = (folder / "mine.lfq").string();
  view->FileAnswers = {file};
  form.UserClick(main_names::kSaveQueueItem);
  ASSERT_EQ(view->FileDialogs.size(), 1u);
  EXPECT_TRUE(view->FileDialogs[0].Save);
  // This is the filter string and default extension the save dialog is given.
  EXPECT_EQ(view->FileDialogs[0].Filter, "DrelmFTP Queue File|*.lfq");
  EXPECT_EQ(view->FileDialogs[0].DefaultExt, "lfq");
  EXPECT_TRUE(std::filesystem::exists(file));

  form.UserClick(main_names::kLoadQueueButton);  // cancelled
  ASSERT_EQ(view->FileDialogs.size(), 2u);
  EXPECT_FALSE(view->FileDialogs[1].Save);
  EXPECT_TRUE(view->Boxes.empty());

  std::ofstream(folder / "broken.lfq") << "not a queue file";
  view->FileAnswers = {(folder / "broken.lfq").string()};
  form.UserClick(main_names::kLoadQueueItem);
  EXPECT_EQ(view->Boxes.size(), 1u) << "a damaged file is reported";
}

// The drive submenu lists "/" first, and choosing it moves the pane to "/". The sort items act as
// a checked group: a column click moves the check to "by name". One click on "directories first"
// turns the setting off, so it was on before the click.
TEST_F(LocalPane, PopupMenusOfferTheDrivesAndCheckTheSortOrder) {
  TMainForm& form = Start();
  form.ChangeLocalDir(Local());
  form.UserClick(main_names::kLocalPopupMenu);
  const auto drives = form.Children(main_names::kChangeDriveMenu);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front()->Caption, "/");
  form.UserClick(drives.front()->Name);
  EXPECT_EQ(form.LocalDir(), "/");

  form.UserClick(main_names::kLocalSortBySizeItem);
  EXPECT_EQ(form.SortKey(drelm::settings::TPane::Local), 2);
  EXPECT_TRUE(form.Checked(main_names::kLocalSortBySizeItem));
  EXPECT_FALSE(form.Checked(main_names::kLocalUnsortedItem));
  form.ListColumnClick(main_names::kLocalList, 0);
  EXPECT_TRUE(form.Checked(main_names::kLocalSortByNameItem));
  EXPECT_FALSE(form.Checked(main_names::kLocalSortBySizeItem));
  form.UserClick(main_names::kLocalDirsFirstItem);
  EXPECT_FALSE(form.DirectoriesFirst(drelm::settings::TPane::Local));
  EXPECT_FALSE(form.Checked(main_names::kLocalDirsFirstItem));

  // The remote popup disables its sort menu without a session, and the remote menu disables
  // downloading while nothing is selected.
  form.UserClick(main_names::kRemotePopupMenu);
  EXPECT_FALSE(form.Enabled(main_names::kRemoteSortMenu)) << "no session";
  form.UserClick(main_names::kRemoteMenu);
  EXPECT_FALSE(form.Enabled(main_names::kDownloadFilesItem)) << "nothing selected";
}

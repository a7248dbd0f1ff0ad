// The file commands as the main window runs them against a scripted server:
// the command lists the main connection sends, the prompts and boxes the
// window shows, the refresh that follows, the local operations in a
// temporary folder, the comparison, the dialogs and the viewers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "client/attrib_form.h"
#include "client/info_forms.h"
#include "client/pane_sort.h"
#include "platform/child_process.h"
#include "tests/client/browsing_harness.h"

using namespace drelm::client;
using namespace drelm::client::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

class FileCommands : public TBrowsingTest {
 protected:
  // The commands sent after the position `from` of `sent`, without those
  // that open data connections.
  std::vector<std::string> SentSince(std::size_t from) const {
    // Drops PORT, PASV and TYPE, so the expected lists hold whichever data connection mode or
    // transfer type the session uses. The remaining commands keep the order they were sent in.
    std::vector<std::string> commands;
    for (std::size_t i = from; i < sent.size(); ++i)
      if (!sent[i].starts_with("PORT ") && sent[i] != "PASV" && !sent[i].starts_with("TYPE "))
        commands.push_back(sent[i]);
    return commands;
  }
  // Connected, listed, and the main connection free for the next job.
  TMainForm& Ready() {
    // Waiting for idle keeps a test's first command from queuing behind the listing that
    // Connected() started. A position taken from sent afterwards then sees only the test's own
    // commands.
    TMainForm& form = Connected();
    EXPECT_TRUE(WaitIdle());
    return form;
  }
  // The main connection has finished its job and takes the next one.
  bool WaitIdle() {
    return Wait([this] {
      // A missing main connection counts as busy, so the wait runs out rather than passing before
      // a connection exists.
      const drelm::engine::TDrelm* main = program->MainForm().DrelmControl1.MainThread();
      return main && main->Job.Kind.load() == drelm::engine::jkIdle;
    });
  }
  void PickRemote(TMainForm& form, const std::vector<std::string>& names) {
    // Rows follow the order of the names given. A name not in the pane fails the test and returns
    // from this helper before anything is selected.
    std::vector<int> rows;
    for (const std::string& name : names) {
      const int row = form.RemotePane().FindName(name);
      ASSERT_GE(row, 0) << name;
      rows.push_back(row);
    }
    // The rows are handed over in the given order, with the first one passed beside them. The
    // click then lets the window act on the new selection as it would on a user's click.
    form.RemotePane().ViewSelected(rows, rows.front());
    form.ListClick(main_names::kRemoteList);
  }
  void PickLocal(TMainForm& form, const std::vector<std::string>& names) {
    std::vector<int> rows;
    for (const std::string& name : names) {
      const int row = form.LocalPane().FindName(name);
      ASSERT_GE(row, 0) << name;
      rows.push_back(row);
    }
    form.LocalPane().ViewSelected(rows, rows.front());
    form.ListClick(main_names::kLocalList);
  }
  // Waits until `count` more listings were sent than `before`.
  bool WaitForListing(int before) {
    // Besides the LIST count rising, the pane must hold rows again, so the wait ends only once the
    // refreshed listing is shown and not merely sent.
    return Wait([&] { return Lists() > before && program->MainForm().RemotePane().RowCount() > 0; });
  }
  // Ends in a slash so a name can be appended, as the viewer caption and desktop checks do.
  std::string LocalDir() const { return (folder.Path() / "local").string() + "/"; }
  void MakeLocalFolder(TMainForm& form) {
    // sub is the only folder. The comparison, the directory sums and the deletion tests rely on
    // exactly these four entries.
    fs::create_directories(folder.Path() / "local" / "sub");
    // Holds 120 bytes: the size the comparison test treats as equal to the remote readme.txt, and
    // the selected size the directory info reports.
    std::ofstream(folder.Path() / "local" / "readme.txt") << std::string(120, 'x');
    std::ofstream(folder.Path() / "local" / "only-here.txt") << "1";
    std::ofstream(folder.Path() / "local" / "art.nfo", std::ios::binary) << "\xC9\xCD\xBB\r\nhello";
    // Switching the pane to the folder lists it, so the rows exist for PickLocal.
    form.ChangeLocalDir(LocalDir());
  }
};

TEST_F(FileCommands, DeletingTheRemoteSelectionSendsOneListInRowOrderAndRefreshes) {
  TMainForm& form = Ready();
  PickRemote(form, {"pub", "latest", "readme.txt"});
  // The position is taken after the picks, so only the deletion's own commands are compared.
  const std::size_t from = sent.size();
  const int lists = Lists();
  form.Click(main_names::kRemoteDeleteFilesItem);
  ASSERT_TRUE(WaitForListing(lists));
  // Folders get RMD and the file DELE, in the order the rows were picked, and a single LIST
  // follows the whole list rather than one per item.
  EXPECT_THAT(SentSince(from), ElementsAre("RMD pub", "RMD latest", "DELE readme.txt", "LIST"));
  EXPECT_TRUE(view->Boxes.empty());  // the menu does not ask
}

TEST_F(FileCommands, TheDeleteKeyAsksFirstAndShiftDeleteDoesNot) {
  TMainForm& form = Ready();
  PickRemote(form, {"readme.txt"});
  const std::size_t from = sent.size();
  // The unshifted key asks first, and the cancel answer leaves nothing sent.
  view->BoxAnswers = {drelm::forms::mrCancel};
  form.ListKeyUp(main_names::kRemoteList, TListKey::Delete, false);
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "Are you sure you want to delete the selected files ?");
  EXPECT_EQ(view->Boxes[0].Buttons, drelm::forms::bsOKCancel);
  const int lists = Lists();
  // Shift+Delete skips the question: no second box appears, and the deletion goes out.
  form.ListKeyUp(main_names::kRemoteList, TListKey::Delete, true);
  ASSERT_TRUE(WaitForListing(lists));
  EXPECT_EQ(view->Boxes.size(), 1u);
  EXPECT_THAT(SentSince(from), ElementsAre("DELE readme.txt", "LIST"));
}

TEST_F(FileCommands, AListGivenWhileTheConnectionListsWaitsForItsEnd) {
  TMainForm& form = Ready();
  PickRemote(form, {"readme.txt"});
  const std::size_t from = sent.size();
  // RequestRemoteListing starts a LIST at once. The deletion clicked next must wait for that LIST
  // to end rather than interleave with it.
  form.RequestRemoteListing();  // the main connection is busy from here
  form.Click(main_names::kRemoteDeleteFilesItem);
  ASSERT_TRUE(Wait([&] {
    const std::vector<std::string> commands = SentSince(from);
    return commands.size() >= 3 && commands[2] == "LIST";
  }));
  // The first LIST is the requested one; the second is the refresh after the deletion.
  EXPECT_THAT(SentSince(from), ElementsAre("LIST", "DELE readme.txt", "LIST"));
}

// A list waits for the main connection's own word that its job is done (no
// polling): a connection held busy by the server takes the list the moment
// it is let go, and one held past the list's time leaves it unsent.
class WaitingCommandList : public FileCommands {
 protected:
  // Connected with the list's time `waitMs`; the main connection busy with
  // a folder change the server answers only once `release` is set, and the
  // deletion of readme.txt given meanwhile.
  TMainForm& BusyWithList(std::int64_t waitMs) {
    // The server holds the CWD reply until the test fulfils release, or until five seconds pass,
    // and then refuses the folder. The main connection thus stays busy exactly as long as the test
    // chooses. The shared future is copied into the action so the server thread can wait on it.
    tree.SetAction("CWD /slow", [released = released](drelm::testing::TFtpSession& session) {
      released.wait_for(std::chrono::seconds(5));
      session.Reply("550 /slow: No such directory");
    });
    // Set before Ready(), so the wait limit applies to the host the program is started with.
    adjustHost = [waitMs](TProgramHost& host) { host.CommandListWaitMs = waitMs; };
    TMainForm& form = Ready();
    PickRemote(form, {"readme.txt"});
    from = sent.size();
    form.DrelmControl1.ChangeDir("/slow");
    // The connection is known to be busy only once CWD /slow is the sole command sent. The
    // deletion below is therefore given while it waits on the server.
    EXPECT_TRUE(Wait([&] { return SentSince(from) == std::vector<std::string>{"CWD /slow"}; }));
    form.Click(main_names::kRemoteDeleteFilesItem);
    return form;
  }
  bool GivenUp() const {
    // A dropped list is logged with the "Not sent" prefix followed by its commands; only a line
    // naming this deletion counts.
    return std::any_of(view->LogLines.begin(), view->LogLines.end(), [](const auto& line) {
      return line.first.starts_with("! Not sent, the connection is busy: ") &&
             line.first.find("DELE readme.txt") != std::string::npos;
    });
  }
  int Deletes() const {
    const std::vector<std::string> commands = SentSince(from);
    // Counted only since from. GoesTheMomentTheConnectionIsFree expects exactly one DELE,
    // IsGivenUpWhenItsTimeIsOver none.
    return static_cast<int>(std::count(commands.begin(), commands.end(), "DELE readme.txt"));
  }

  // release must be declared before released, which is built from release's future as the object
  // is constructed. Swapping the two would read a promise not yet built.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::size_t from = 0;
};

TEST_F(WaitingCommandList, GoesTheMomentTheConnectionIsFree) {
  // Sixty seconds is far beyond the test's waits, so only the freed connection can make the
  // deletion go.
  BusyWithList(60000);
  EXPECT_EQ(Deletes(), 0);
  // Fulfilling the promise lets the server answer CWD, and the deletion must follow at once.
  release.set_value();
  ASSERT_TRUE(Wait([&] { return Deletes() == 1; }));
  EXPECT_TRUE(WaitIdle());
  EXPECT_FALSE(GivenUp());
}

TEST_F(WaitingCommandList, IsGivenUpWhenItsTimeIsOver) {
  // A 30 ms limit runs out while the server still holds CWD, so the list is dropped and logged.
  BusyWithList(30);
  ASSERT_TRUE(Wait([&] { return GivenUp(); }));
  // Freeing the server afterwards shows the dropped deletion is not sent late once the connection
  // goes idle.
  release.set_value();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Deletes(), 0);
}

TEST_F(FileCommands, RenamingByPromptSendsRnfrRntoAndCancelSendsNothing) {
  tree.SetReply("RNFR readme.txt", "350 Ready for RNTO");
  tree.SetReply("RNTO new name.txt", "250 Renamed");
  TMainForm& form = Ready();
  PickRemote(form, {"readme.txt"});
  // The first prompt gets no value, as a cancel, and nothing may be sent for it.
  view->PromptAnswers = {std::nullopt};
  form.Click(main_names::kRenameFileItem);
  ASSERT_EQ(view->Prompts.size(), 1u);
  EXPECT_EQ(view->Prompts[0].Caption, "Rename file or directory");
  EXPECT_EQ(view->Prompts[0].Prompt, "Rename readme.txt to");
  EXPECT_EQ(view->Prompts[0].Value, "readme.txt");
  // Taken after the cancelled prompt, so the list holds only the second rename. The space in the
  // new name goes through whole in RNTO.
  const std::size_t from = sent.size();
  const int lists = Lists();
  view->PromptAnswers = {std::string("new name.txt")};
  form.Click(main_names::kRenameFileItem);
  ASSERT_TRUE(WaitForListing(lists));
  EXPECT_THAT(SentSince(from), ElementsAre("RNFR readme.txt", "RNTO new name.txt", "LIST"));
}

TEST_F(FileCommands, AnInPlaceRemoteRenameSendsTheSameListAndAHostileNameNothing) {
  TMainForm& form = Ready();
  const int row = form.RemotePane().FindName("readme.txt");
  // A file row can be edited in place; the parent row cannot.
  ASSERT_TRUE(form.ListCanEdit(main_names::kRemoteList, row));
  EXPECT_FALSE(form.ListCanEdit(main_names::kRemoteList, form.RemotePane().FindName("..")));
  const std::size_t from = sent.size();
  // A semicolon splits a typed command into separate commands (see the next test). A name holding
  // one is therefore refused: the edit returns false and logs a "Not sent" line.
  EXPECT_FALSE(form.ListEdited(main_names::kRemoteList, row, "x;DELE other"));
  EXPECT_TRUE(view->LogLines.back().first.starts_with("! Not sent"));
  const int lists = Lists();
  form.ListEdited(main_names::kRemoteList, row, "fresh.txt");
  ASSERT_TRUE(WaitForListing(lists));
  // Nothing from the refused edit appears, and the accepted edit sends the same pair as a prompt
  // rename.
  EXPECT_THAT(SentSince(from), ElementsAre("RNFR readme.txt", "RNTO fresh.txt", "LIST"));
}

TEST_F(FileCommands, ATypedCommandDoesNotRefreshButARenameRightAfterDoes) {
  TMainForm& form = Ready();
  ASSERT_TRUE(WaitIdle());
  std::size_t from = sent.size();
  // The typed text is split at the semicolon into two NOOPs.
  view->PromptAnswers = {std::string("NOOP;NOOP")};
  form.Click(main_names::kCustomCommandItem);
  EXPECT_EQ(view->Prompts.back().Caption, "Custom Command");
  EXPECT_EQ(view->Prompts.back().Prompt, "Send this ftp command:");
  // Pending stays true while the commands run in the background and clears when they finish.
  EXPECT_TRUE(form.CustomCommandPending());
  ASSERT_TRUE(Wait([&] { return !form.CustomCommandPending(); }));
  // No LIST follows a typed command.
  EXPECT_THAT(SentSince(from), ElementsAre("NOOP", "NOOP"));
  PickRemote(form, {"readme.txt"});
  ASSERT_TRUE(WaitIdle());
  from = sent.size();
  const int lists = Lists();
  view->PromptAnswers = {std::string("b.txt")};
  form.Click(main_names::kRenameFileItem);
  ASSERT_TRUE(WaitForListing(lists));
  // The refresh comes back for the next rename, so a typed command's lack of refresh does not
  // carry over.
  EXPECT_THAT(SentSince(from), ElementsAre("RNFR readme.txt", "RNTO b.txt", "LIST"));
}

TEST_F(FileCommands, CreatingARemoteDirectorySendsMkdAndAnEmptyAnswerNothing) {
  TMainForm& form = Ready();
  // An empty name is answered first, and the compared list starts only after it.
  view->PromptAnswers = {std::string("")};
  form.Click(main_names::kRemoteCreateDirItem);
  EXPECT_EQ(view->Prompts.back().Caption, "Create Directory");
  EXPECT_EQ(view->Prompts.back().Prompt, "Directory Name:");
  const std::size_t from = sent.size();
  const int lists = Lists();
  view->PromptAnswers = {std::string("new dir")};
  form.Click(main_names::kRemoteCreateDirItem);
  ASSERT_TRUE(WaitForListing(lists));
  EXPECT_THAT(SentSince(from), ElementsAre("MKD new dir", "LIST"));
}

TEST_F(FileCommands, SetAttributesFillsTheDialogFromTheFlagsAndSendsSiteChmod) {
  std::vector<std::string> shownModes;
  // The scripted view runs when the attributes dialog is shown. It records the mode the dialog was
  // filled with, ticks the box at index 2 and presses Set.
  makeDialogView = [&](drelm::forms::TForm& dialog) {
    auto scripted = std::make_unique<drelm::testing::TScriptedFormView>(dialog);
    scripted->Script.push_back([&](drelm::forms::TForm& shown) {
      auto& attrib = dynamic_cast<TAttribForm&>(shown);
      shownModes.push_back(attrib.Mode());
      attrib.UserSetChecked(attrib_names::kBoxes[2], true);
      attrib.UserClick(attrib_names::kSetButton);
    });
    return scripted;
  };
  tree.SetReply("SITE CHMOD 744 readme.txt", "200 SITE CHMOD command successful");
  TMainForm& form = Ready();
  // The parent row has no permission text.
  PickRemote(form, {".."});
  // Without permission text the window shows a box and never opens the dialog, so shownModes stays
  // empty.
  form.SetAttributes1Click();
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "No file attributes present");
  EXPECT_TRUE(shownModes.empty());
  PickRemote(form, {"readme.txt"});
  const std::size_t from = sent.size();
  const int lists = Lists();
  form.SetAttributes1Click();
  ASSERT_TRUE(WaitForListing(lists));
  // readme.txt's flags give 644. Ticking the box at index 2 turns this into 744, sent as SITE
  // CHMOD with the file name.
  EXPECT_EQ(shownModes, std::vector<std::string>{"644"});
  EXPECT_THAT(SentSince(from), ElementsAre("SITE CHMOD 744 readme.txt", "LIST"));
}

TEST_F(FileCommands, TarDirectoryQueuesABinaryDownloadWithoutResume) {
  TMainForm& form = Ready();
  // ASCII mode is picked first to show the tar job ignores it and is still binary.
  form.Click(main_names::kAsciiTypeButton);
  PickRemote(form, {"pub"});
  form.Click(main_names::kTarDirectoryButton);
  ASSERT_EQ(form.Queue().Count(), 1);
  const drelm::engine::TFTPJob& job = form.Queue().Job(0);
  EXPECT_EQ(job.FileName, "pub.tar");
  EXPECT_EQ(job.Kind.load(), drelm::engine::jkDownload);
  // Exactly these two flags, with size 0 and the current remote folder /.
  EXPECT_EQ(job.Flags, drelm::engine::jfNoResume | drelm::engine::jfBinary);
  EXPECT_EQ(job.Size, 0);
  EXPECT_EQ(job.RemoteDir, "/");
}

TEST_F(FileCommands, RecursiveDeleteAndLinkAsFileAreQueued) {
  TMainForm& form = Ready();
  PickRemote(form, {"pub"});
  form.RecursiveDelete1Click();
  PickRemote(form, {"latest"});
  form.GetAsFile1Click();
  PickRemote(form, {"readme.txt"});
  // Both clicks on a plain file queue nothing, so the queue holds only the folder's job and the
  // link's job.
  form.RecursiveDelete1Click();  // a file: nothing
  form.GetAsFile1Click();        // not a link: nothing
  ASSERT_EQ(form.Queue().Count(), 2);
  EXPECT_EQ(form.Queue().Job(0).Kind.load(), drelm::engine::jkRecDelete);
  EXPECT_EQ(form.Queue().Job(0).FileName, "pub");
  // Both queued jobs allow a single attempt.
  EXPECT_EQ(form.Queue().Job(0).MaxAttempts, 1);
  EXPECT_EQ(form.Queue().Job(1).Kind.load(), drelm::engine::jkDownload);
  EXPECT_EQ(form.Queue().Job(1).FileName, "latest");
  EXPECT_EQ(form.Queue().Job(1).MaxAttempts, 1);
}

TEST_F(FileCommands, ComparingWithTheLocalPaneFocusedSelectsLocalRowsOnly) {
  TMainForm& form = Ready();
  MakeLocalFolder(form);
  PickRemote(form, {"readme.txt"});
  // Entering the local pane makes it the focused side. The comparison then marks local rows and
  // leaves the remote selection as it was picked.
  form.LocalListViewEnter();
  form.Click(main_names::kCompareButton);
  std::vector<std::string> picked;
  for (const drelm::engine::TDirListEntry* entry : form.LocalPane().SelectedEntries())
    picked.push_back(entry->Name);
  // readme.txt has the same size on both sides; sub differs (remote has none).
  EXPECT_THAT(picked, ::testing::UnorderedElementsAre("sub", "only-here.txt", "art.nfo"));
  // The remote side still holds only the row picked before the comparison.
  ASSERT_EQ(form.RemotePane().SelectedCount(), 1);
  EXPECT_EQ(form.RemotePane().Entry(form.RemotePane().FirstSelected())->Name, "readme.txt");
}

TEST_F(FileCommands, DirectoryInformationShowsTheLocalSums) {
  std::vector<std::string> shown;
  makeDialogView = [&](drelm::forms::TForm& dialog) {
    auto scripted = std::make_unique<drelm::testing::TScriptedFormView>(dialog);
    scripted->Script.push_back([&](drelm::forms::TForm& open) {
      shown = {open.Element(open.Name()).Caption, open.Element(dir_info_names::kPathLabel).Caption,
               open.Text(dir_info_names::kTotalFiles), open.Text(dir_info_names::kTotalDirectories),
               open.Text(dir_info_names::kSelectedSize)};
      open.UserClick(dir_info_names::kOkButton);
    });
    return scripted;
  };
  // Start() without a connection, since local info needs no server.
  TMainForm& form = Start();
  MakeLocalFolder(form);
  PickLocal(form, {"readme.txt"});
  form.Click(main_names::kLocalDirInfoItem);
  // Three files and one folder are counted, and the selected size is readme.txt's 120 bytes.
  EXPECT_THAT(shown, ElementsAre("Local Directory Info", LocalDir(), "3", "1", "120 Bytes"));
}

TEST_F(FileCommands, ServerInformationShowsHostAddressAndSystem) {
  std::vector<std::string> shown;
  makeDialogView = [&](drelm::forms::TForm& dialog) {
    auto scripted = std::make_unique<drelm::testing::TScriptedFormView>(dialog);
    scripted->Script.push_back([&](drelm::forms::TForm& open) {
      shown = {open.Text(server_info_names::kHostField), open.Text(server_info_names::kAddressField),
               open.Text(server_info_names::kResumeField)};
    });
    return scripted;
  };
  TMainForm& form = Ready();
  form.Click(main_names::kServerInfoButton);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "127.0.0.1");
  EXPECT_EQ(shown[1], "127.0.0.1");
  // Only the field's form is checked here: Yes or No.
  EXPECT_TRUE(shown[2] == "Yes" || shown[2] == "No");
}

TEST_F(FileCommands, LocalFoldersAreMadeInsideThePaneOnly) {
  TMainForm& form = Start();
  MakeLocalFolder(form);
  view->PromptAnswers = {std::string("fresh")};
  form.Click(main_names::kLocalCreateDirItem);
  EXPECT_EQ(view->Prompts.back().Caption, "Create New Directory");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "local" / "fresh"));
  EXPECT_GE(form.LocalPane().FindName("fresh"), 0);
  // A name climbing out of the pane's folder is refused with a box, and nothing is made beside the
  // folder.
  view->PromptAnswers = {std::string("../escaped")};
  form.Click(main_names::kLocalCreateDirItem);
  EXPECT_FALSE(fs::exists(folder.Path() / "escaped"));
  ASSERT_FALSE(view->Boxes.empty());
  EXPECT_EQ(view->Boxes.back().Text, "Could not create directory !");
}

TEST_F(FileCommands, LocalRenamesInPlaceAndByPrompt) {
  TMainForm& form = Start();
  MakeLocalFolder(form);
  int row = form.LocalPane().FindName("only-here.txt");
  // Returns true once the file on disk has been renamed.
  EXPECT_TRUE(form.ListEdited(main_names::kLocalList, row, "renamed.txt"));
  EXPECT_TRUE(fs::exists(folder.Path() / "local" / "renamed.txt"));
  row = form.LocalPane().FindName("renamed.txt");
  // A new name leading out of the folder is refused with a box naming both names, and the file
  // stays where it is.
  EXPECT_FALSE(form.ListEdited(main_names::kLocalList, row, "../out.txt"));
  EXPECT_EQ(view->Boxes.back().Text, "Could not rename renamed.txt to ../out.txt");
  EXPECT_FALSE(fs::exists(folder.Path() / "out.txt"));
  EXPECT_FALSE(form.ListCanEdit(main_names::kLocalList, form.LocalPane().FindName("..")));
  PickLocal(form, {"renamed.txt"});
  view->PromptAnswers = {std::string("again.txt")};
  // The prompt rename works on the selection and starts from its current name.
  form.Rename1Click();
  EXPECT_EQ(view->Prompts.back().Caption, "Rename");
  EXPECT_EQ(view->Prompts.back().Prompt, "New name:");
  EXPECT_EQ(view->Prompts.back().Value, "renamed.txt");
  EXPECT_TRUE(fs::exists(folder.Path() / "local" / "again.txt"));
}

TEST_F(FileCommands, TheLocalDeleteKeyRemovesTheSelectionAfterAsking) {
  TMainForm& form = Start();
  MakeLocalFolder(form);
  PickLocal(form, {"sub", "only-here.txt"});
  // No answer is scripted for the box, and the deletion still goes ahead, as the checks below
  // show.
  form.ListKeyUp(main_names::kLocalList, TListKey::Delete, false);
  ASSERT_EQ(view->Boxes.size(), 1u);
  // Local deletion runs in the background; Pending falls to 0 once both entries are gone.
  ASSERT_TRUE(Wait([&] { return form.LocalDeleter().Pending() == 0; }));
  EXPECT_FALSE(fs::exists(folder.Path() / "local" / "sub"));
  EXPECT_FALSE(fs::exists(folder.Path() / "local" / "only-here.txt"));
  // The unselected file stays.
  EXPECT_TRUE(fs::exists(folder.Path() / "local" / "readme.txt"));
}

TEST_F(FileCommands, AnNfoFileOpensInTheViewerOnDoubleClick) {
  TMainForm& form = Start();
  MakeLocalFolder(form);
  PickLocal(form, {"art.nfo"});
  // An .nfo file goes to the built-in viewer and not to the desktop's opener.
  form.ListDoubleClick(main_names::kLocalList);
  ASSERT_EQ(form.Viewers().size(), 1u);
  TTextViewer& viewer = *form.Viewers().front();
  EXPECT_EQ(viewer.Caption(), LocalDir() + "art.nfo");
  // The CRLF splits the file into exactly two lines.
  ASSERT_EQ(viewer.LineCount(), 2u);
  viewer.SetCharset(TViewerCharset::Dos);
  EXPECT_EQ(viewer.DisplayLine(0), "╔═╗");
  EXPECT_TRUE(desktop.Opened.empty());
}

TEST_F(FileCommands, ARemoteFileStreamsIntoAViewerThatClosesOnlyAtTheEnd) {
  // The file body is set for this test: two CRLF lines, the second with a tab.
  tree.AddFile("/readme.txt", "first line\r\nsecond\tline\r\n");
  TMainForm& form = Ready();
  PickRemote(form, {"readme.txt"});
  form.Click(main_names::kViewFileButton);
  // CanClose turns true only when the stream has ended, so waiting on it ensures every line has
  // arrived.
  ASSERT_TRUE(Wait([&] { return form.Viewers().size() == 1 && form.Viewers().front()->CanClose(); }));
  TTextViewer& viewer = *form.Viewers().front();
  EXPECT_EQ(viewer.Caption(), "readme.txt");
  ASSERT_GE(viewer.LineCount(), 2u);
  EXPECT_EQ(viewer.DisplayLine(0), "first line");
  // The tab is shown as two spaces here.
  EXPECT_EQ(viewer.DisplayLine(1), "second  line");
}

TEST_F(FileCommands, PopupItemsFollowTheSelection) {
  TMainForm& form = Ready();
  PickRemote(form, {"pub"});
  // Each popup recomputes which items are enabled from the current selection.
  form.RemoteMenuPopup();
  EXPECT_TRUE(form.Enabled("RecursiveDelete1"));
  EXPECT_FALSE(form.Enabled("GetAsFile1"));
  EXPECT_FALSE(form.Enabled("ViewFile2"));
  EXPECT_TRUE(form.Enabled("SetAttributes1"));
  PickRemote(form, {"latest"});
  form.RemoteMenuPopup();
  EXPECT_TRUE(form.Enabled("GetAsFile1"));
  EXPECT_FALSE(form.Enabled("RecursiveDelete1"));
  // With two rows picked, deleting stays on and renaming, which takes one row, is off.
  PickRemote(form, {"readme.txt", "pub"});
  form.RemoteMenuPopup();
  EXPECT_TRUE(form.Enabled("DeleteSelected1"));
  EXPECT_FALSE(form.Enabled("Rename2"));
}

TEST_F(FileCommands, LocalFilesAndFoldersGoToTheDesktopsPrograms) {
  TMainForm& form = Start();
  MakeLocalFolder(form);
  PickLocal(form, {"readme.txt"});
  // With a file selected, the editor item is on and the folder item is off.
  form.LocalMenuPopup();
  EXPECT_TRUE(form.Enabled("OpeninNotepad1"));
  EXPECT_FALSE(form.Enabled("OpeninExplorer1"));
  // Open2 hands the file to the desktop. The folder item clicked on a file records nothing.
  form.Click("OpeninNotepad1");
  form.Click("Open2");
  form.Click("OpeninExplorer1");  // a file: nothing
  PickLocal(form, {"sub"});
  form.LocalMenuPopup();
  EXPECT_FALSE(form.Enabled("OpeninNotepad1"));
  // With a folder selected, its own folder opens first, then the general item opens the pane's
  // folder. The command prompt starts a terminal with no command, in the pane's folder.
  form.Click("OpeninExplorer1");
  form.Click(main_names::kOpenExplorerItem);
  form.Click("CommandPromptHere1");
  // Each desktop list holds only the expected calls, so the refused clicks left no entry.
  EXPECT_EQ(desktop.Edited, std::vector<std::string>{LocalDir() + "readme.txt"});
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{LocalDir() + "readme.txt"});
  EXPECT_EQ(desktop.Folders, (std::vector<std::string>{LocalDir() + "sub", LocalDir()}));
  ASSERT_EQ(desktop.Terminals.size(), 1u);
  EXPECT_TRUE(desktop.Terminals[0].first.empty());
  EXPECT_EQ(desktop.Terminals[0].second, LocalDir());
  // Without a terminal, the click only logs a line.
  desktop.HasTerminal = false;
  form.Click("CommandPromptHere1");
  EXPECT_EQ(view->LogLines.back().first, "! No terminal emulator found (x-terminal-emulator, xterm ...)");
}

TEST_F(FileCommands, TelnetToHostOpensATerminalOnTheSessionsHost) {
  TMainForm& form = Ready();
  form.UserClick(main_names::kToolsMenu);
  EXPECT_TRUE(form.Enabled(main_names::kTelnetItem));
  // The expected outcome depends on whether telnet or nc is installed where the test runs.
  const bool client = drelm::platform::FindProgram("telnet") || drelm::platform::FindProgram("nc");
  form.Click(main_names::kTelnetItem);
  if (!client) {
    EXPECT_EQ(view->LogLines.back().first, "! Neither telnet nor nc is installed");
    return;
  }
  ASSERT_EQ(desktop.Terminals.size(), 1u);
  const std::vector<std::string>& command = desktop.Terminals[0].first;
  ASSERT_GE(command.size(), 3u);
  // The host follows a "--", which ends option parsing, and is the session's 127.0.0.1.
  EXPECT_EQ(command[1], "--");
  EXPECT_EQ(command[2], "127.0.0.1");
  // Without a terminal, the second try logs a line instead of opening one.
  desktop.HasTerminal = false;
  form.Click(main_names::kTelnetItem);
  EXPECT_TRUE(view->LogLines.back().first.starts_with("! No terminal emulator found to run"));
}

}  // namespace

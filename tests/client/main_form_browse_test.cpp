// Browsing in the main window against the scripted FTP server: sessions
// from a URL, the three connection states, listings and their cache,
// entering folders by mouse and keyboard, failures, and the question asked
// before a session closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "client/pane_sort.h"
#include "client/program.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_state.h"
#include "tests/client/browsing_harness.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::forms::mrCancel;
using drelm::forms::mrNo;
using drelm::forms::mrOK;
using drelm::forms::mrYes;
using ::testing::Contains;

namespace {

// Browsing tests plus a way to fill the transfer queue for the session tests.
class Browsing : public TBrowsingTest {
 protected:
  // Queues downloads "file0", "file1" ... of the session's server.
  void QueueDownloads(TMainForm& form, int count) {
    // Every job copies the session's server info and downloads /pub/file<i> into the test folder;
    // the trailing slash is part of LocalDir.
    for (int i = 0; i < count; ++i) {
      auto job = std::make_unique<drelm::engine::TFTPJob>();
      job->SetServerInfo(form.DrelmControl1.ServerInfo());
      job->Kind = drelm::engine::jkDownload;
      job->RemoteDir = "/pub/";
      job->FileName = "file" + std::to_string(i);
      job->LocalDir = folder.Path().string() + "/";
      form.Queue().AppendQueueRow(std::move(job));
    }
  }
};

}  // namespace

// The buttons are checked in three states. Before connecting, Disconnect and the remote list are
// off. While connecting, Connect and Change Dir are off and Abort is on. Once connected, all of
// these flip.
TEST_F(Browsing, AUrlOpensASessionListsTheRootAndShowsTheConnectedState) {
  ServeTree();
  server.Start();
  TMainForm& form = Start();
  EXPECT_FALSE(form.Enabled(main_names::kDisconnectButton)) << "the design-time state";
  EXPECT_FALSE(form.Enabled(main_names::kRemoteList));
  form.ConnectToURL(Url());
  EXPECT_FALSE(form.Enabled(main_names::kConnectButton)) << "connecting";
  EXPECT_TRUE(form.Enabled(main_names::kAbortButton));
  EXPECT_FALSE(form.Enabled(main_names::kChangeDirButton));
  ASSERT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();

  // ".." comes first, then the directory, the link and the file, as the default order gives them.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "pub", "latest", "readme.txt"}));
  EXPECT_EQ(form.RemotePane().Icon(2), kIconLink);
  // Column 1 holds the size and column 3 the flags text.
  EXPECT_EQ(form.RemotePane().Text(3, 1), "120");
  EXPECT_EQ(form.RemotePane().Text(3, 3), "-rw-r--r--");
  EXPECT_EQ(Panel(3), "/");
  EXPECT_TRUE(Logged("~ Login completed."));
  // The caption is "user @ host [address] ", including the trailing blank.
  EXPECT_EQ(form.Element(main_names::kForm).Caption, "anonymous @ 127.0.0.1 [127.0.0.1] ");
  EXPECT_EQ(view->Title, "DrelmFTP [127.0.0.1]");
  EXPECT_TRUE(form.Enabled(main_names::kDisconnectButton));
  EXPECT_TRUE(form.Enabled(main_names::kConnectButton));
  EXPECT_FALSE(form.Enabled(main_names::kAbortButton));
  EXPECT_TRUE(form.Enabled(main_names::kRemoteList));
  EXPECT_EQ(form.DrelmControl1.MaxLogin, 0);
  EXPECT_TRUE(form.DrelmControl1.UseProxy);
  // The retry count comes from the stored settings, not from the URL.
  EXPECT_EQ(form.DrelmControl1.ConRetries, 1) << "from the settings";
  EXPECT_FALSE(form.DirListTimerRunning());
  // The change-folder tree is filled from the listing, and the link keeps its link icon there.
  ASSERT_TRUE(form.ChangeRemoteDirForm.FindNode("/pub"));
  EXPECT_EQ(form.ChangeRemoteDirForm.FindNode("/latest")->Icon, kIconLink);
}

// Lists() counts the listings the server was asked for. Only folders not already in the cache
// raise the count.
TEST_F(Browsing, VisitedDirectoriesComeFromTheCacheInAnyLetterCase) {
  TMainForm& form = Connected();
  ASSERT_EQ(Lists(), 1);
  Pick(form, "pub");
  EXPECT_TRUE(form.Enabled(main_names::kTarDirectoryButton)) << "one directory selected";
  form.ListDoubleClick(main_names::kRemoteList);
  ASSERT_TRUE(Wait([&] { return Panel(3) == "/pub/" && form.RemotePane().FindName("sub") >= 0; }));
  EXPECT_EQ(Lists(), 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "sub", "big.iso", "small.zip"}));

  // A file row does nothing on a double click; Backspace goes up.
  Pick(form, "big.iso");
  // The first command after this index must come from the Backspace, which proves the double click
  // on a file sent nothing.
  const std::size_t before = sent.size();
  form.ListDoubleClick(main_names::kRemoteList);
  form.ListKeyUp(main_names::kRemoteList, TListKey::Backspace, false);
  ASSERT_TRUE(Wait([&] { return Logged("~ Using cached directory listing for /"); }));
  EXPECT_EQ(sent.at(before), "CDUP") << "the worker goes up with CDUP";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "pub", "latest", "readme.txt"}));

  form.DrelmControl1.ChangeDir("/PUB");
  // "/PUB" matches the cached "/pub/" regardless of case, and the log keeps the case as typed.
  ASSERT_TRUE(Wait([&] { return Logged("~ Using cached directory listing for /PUB/"); }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "sub", "big.iso", "small.zip"}));
  // Enter on a directory row enters it; that one was never listed.
  Pick(form, "sub");
  form.ListKeyUp(main_names::kRemoteList, TListKey::Enter, false);
  // Enter on a folder row enters it, and the new path keeps "/PUB" as typed: "/PUB/sub/".
  ASSERT_TRUE(Wait([&] { return Lists() == 3 && Panel(3) == "/PUB/sub/"; })) << Panel(3);
  EXPECT_EQ(Lists(), 3) << "only directories not seen before were listed";
  // The folder history lists the newest folder first.
  EXPECT_EQ(form.ChangeRemoteDirForm.History().front(), "/PUB/sub/");
}

// A link is entered with CWD and its own name, and the server's link lands the session in /pub/.
TEST_F(Browsing, ALinkRowIsEnteredByItsName) {
  TMainForm& form = Connected();
  Pick(form, "latest");
  form.ListDoubleClick(main_names::kRemoteList);
  ASSERT_TRUE(Wait([&] { return Panel(3) == "/pub/"; }));
  EXPECT_THAT(sent, Contains("CWD latest"));
}

// The sort key is the column index plus one, negated for descending. The flags column does not
// sort, so the key stays 0; the first click on size gives 2 and the second −2.
TEST_F(Browsing, SizeHeaderClickedTwiceSortsAscendingThenDescending) {
  TMainForm& form = Connected();
  form.ListColumnClick(main_names::kRemoteList, 3);  // "Flags" does not sort
  EXPECT_EQ(form.SortKey(drelm::settings::TPane::Remote), 0);
  form.ListColumnClick(main_names::kRemoteList, 1);
  EXPECT_EQ(form.SortKey(drelm::settings::TPane::Remote), 2);
  form.ListColumnClick(main_names::kRemoteList, 1);
  EXPECT_EQ(form.SortKey(drelm::settings::TPane::Remote), -2);
  Pick(form, "pub");
  form.ListDoubleClick(main_names::kRemoteList);
  ASSERT_TRUE(Wait([&] { return Panel(3) == "/pub/" && form.RemotePane().FindName("sub") >= 0; }));
  // The descending size order carries over to the new folder: big.iso before small.zip, with ".."
  // and the directory kept on top.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "sub", "big.iso", "small.zip"}));
  form.ListColumnClick(main_names::kRemoteList, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "sub", "small.zip", "big.iso"}));
}

// RefuseList makes the server refuse to list "/". The session still shows as connected, with an
// empty pane and the progress timer stopped.
TEST_F(Browsing, AFailedListingEmptiesThePaneSaysSoAndStillShowsTheSession) {
  tree.RefuseList("/");
  ServeTree();
  server.Start();
  TMainForm& form = Start();
  form.ConnectToURL(Url());
  ASSERT_TRUE(Wait([&] { return form.ConnectedShown(); })) << server.WaitDone();
  EXPECT_TRUE(Logged("~ Could not retrieve directory listing for \"/\""));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(form.Enabled(main_names::kChangeDirButton));
  EXPECT_EQ(Panel(3), "/");
  EXPECT_FALSE(form.DirListTimerRunning());
}

// Nothing listens on the port returned by UnusedLoopbackPort, so the connection is refused. The
// form returns to the disconnected state, and a later connect to the real server still works.
TEST_F(Browsing, ARefusedConnectionEndsInTheDisconnectedStateAndTheNextConnectWorks) {
  TMainForm& form = Start();
  const std::uint16_t nobody = drelm::testing::UnusedLoopbackPort();
  form.ConnectToURL("ftp://anonymous:x@127.0.0.1:" + std::to_string(nobody) + "/");
  ASSERT_TRUE(Wait([&] { return !form.DrelmControl1.Connected() && Logged("~ Disconnected"); }));
  EXPECT_TRUE(form.Enabled(main_names::kConnectButton));
  EXPECT_FALSE(form.Enabled(main_names::kAbortButton));
  EXPECT_FALSE(form.ConnectedShown());
  EXPECT_EQ(view->Title, "DrelmFTP [not connected]");

  ServeTree();
  server.Start();
  form.ConnectToURL(Url());
  ASSERT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();
}

// After the server stops, the next change of folder finds the connection gone. The cache, the pane
// and the folder tree are all emptied.
TEST_F(Browsing, ALostConnectionShowsTheDisconnectedStateAndClearsTheCache) {
  TMainForm& form = Connected();
  server.Stop();
  form.DrelmControl1.ChangeDir("/pub");
  ASSERT_TRUE(Wait([&] { return Logged("~ Disconnected") && !form.DrelmControl1.Connected(); }));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(form.DirCache.Count(), 0u);
  EXPECT_FALSE(form.Enabled(main_names::kRemoteList));
  EXPECT_TRUE(form.ChangeRemoteDirForm.Root().Children.empty());
  EXPECT_EQ(form.Element(main_names::kForm).Caption, "not connected");
}

// An unsupported scheme shows one message and starts no worker thread.
TEST_F(Browsing, AnInvalidUrlIsRefusedWithItsMessage) {
  TMainForm& form = Start();
  form.ConnectToURL("gopher://example.invalid/");
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "This is not a valid URL !");
  EXPECT_EQ(form.DrelmControl1.ThreadCount(), 0);
}

// No password prompt is scripted here, so it counts as cancelled and no thread starts. With the
// user name cleared, StartSession asks for the name, and the nullopt answer cancels it.
TEST_F(Browsing, AUserWithoutPasswordIsAskedAndCancelStartsNothing) {
  TMainForm& form = Start();
  form.ConnectToURL("ftp://bob@127.0.0.1:21/");
  EXPECT_EQ(form.DrelmControl1.ThreadCount(), 0) << "no password dialog here: cancelled";
  form.DrelmControl1.Username.clear();
  view->PromptAnswers.push_back(std::nullopt);
  EXPECT_FALSE(form.StartSession());
  ASSERT_EQ(view->Prompts.size(), 1u);
  EXPECT_EQ(view->Prompts[0].Caption, "Login");
  EXPECT_EQ(view->Prompts[0].Prompt, "Username needed:");
}

// Each case gives the jobs to queue, whether queue processing is on, the ask flag, the scripted
// box answers, the question expected, the return value, and whether the session must still be
// connected.
TEST_F(Browsing, ClosingASessionAsksTheQuestionTheQueueCallsFor) {
  const struct {
    int queued;
    bool processing;
    bool ask;
    std::vector<int> answers;
    std::string question;  // empty: none asked
    bool result;
    bool stillMain;
  } cases[] = {
      {0, true, true, {mrOK}, "You are still connected to a server. Disconnect ?", true, false},
      {0, true, true, {mrCancel}, "You are still connected to a server. Disconnect ?", false, true},
      {0, true, false, {}, "", true, false},
      {5, false, true, {mrOK}, "You are still connected to a server. Disconnect ?", true, false},
      {5, false, false, {}, "", true, false},
      {5, true, false, {mrNo}, "Keep the connection", true, false},
      {5, true, true, {mrYes}, "Keep the connection", true, false},
      {5, true, true, {mrCancel}, "Keep the connection", false, true},
  };
  // Each case connects anew, so the server is prepared with the number of cases.
  ServeTree(std::size(cases));
  server.Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.queued) + " queued, processing " + std::to_string(c.processing) + ", ask " +
                 std::to_string(c.ask));
    // Drops the previous case's program so each case starts from a fresh main form.
    program.reset();
    TMainForm& form = Start();
    form.SetQueueProcessing(false);
    form.ConnectToURL(Url());
    ASSERT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();
    QueueDownloads(form, c.queued);
    // Jobs of a server that is not running yet would start workers: the
    // queue stays off while the questions are asked, unless the case wants it.
    form.Queue().SetProcessing(false);
    if (c.processing) form.SetDown(main_names::kQueueProcessingButton, false);
    // A session is released for transfers only while it is idle.
    ASSERT_TRUE(
        Wait([&] { return form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle; }));
    // Only this case's boxes are checked, answered with this case's answers in order.
    view->Boxes.clear();
    view->BoxAnswers.assign(c.answers.begin(), c.answers.end());
    // Table pattern: with no queued jobs, or with processing off, only the disconnect question is
    // asked, and only when `ask` is set. Queued jobs with processing on ask "Keep the connection"
    // even when `ask` is false. Yes and No both close the session; Cancel keeps it.
    EXPECT_EQ(form.ConfirmCloseSession(c.ask), c.result);
    if (c.question.empty()) {
      EXPECT_TRUE(view->Boxes.empty());
    } else {
      ASSERT_EQ(view->Boxes.size(), 1u);
      EXPECT_THAT(view->Boxes[0].Text, ::testing::HasSubstr(c.question));
    }
    EXPECT_EQ(form.DrelmControl1.Connected(), c.stillMain);
    // Restores the button's down state before the next case.
    form.SetDown(main_names::kQueueProcessingButton, true);
  }
}

// The shared future is copied into the server's handler. The handler waits up to five seconds for
// the release and then refuses the folder with 550.
TEST_F(Browsing, KeepingABusySessionForTransfersKeepsItAsTheSession) {
  // The server holds its answer to one change until the test lets it go.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  tree.SetAction("CWD /slow", [released](drelm::testing::TFtpSession& session) {
    released.wait_for(std::chrono::seconds(5));
    session.Reply("550 /slow: No such directory");
  });
  TMainForm& form = Connected();
  QueueDownloads(form, 2);
  form.Queue().SetProcessing(false);
  form.SetDown(main_names::kQueueProcessingButton, false);
  ASSERT_TRUE(
      Wait([&] { return form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle; }));
  form.DrelmControl1.ChangeDir("/slow");
  // The worker leaves idle while its CWD waits for the held reply, which makes the session busy.
  ASSERT_TRUE(
      Wait([&] { return form.DrelmControl1.MainThread()->Progress().State != drelm::engine::wsIdle; }));
  view->BoxAnswers = {mrYes};
  // Even with Yes as the answer, the session is neither released nor closed while it is busy.
  EXPECT_FALSE(form.ConfirmCloseSession(true)) << "a busy session cannot be released";
  EXPECT_TRUE(form.DrelmControl1.Connected());
  // The release lets the server send its 550. Change Dir is enabled again once the failed change
  // is over.
  release.set_value();
  form.SetDown(main_names::kQueueProcessingButton, true);
  EXPECT_TRUE(Wait([&] { return form.Enabled(main_names::kChangeDirButton); }));
}

// F5 in the remote list and the Refresh button with the remote list focused each ask for a new
// listing. The counts 2 and 3 follow from that.
TEST_F(Browsing, RefreshListsAgainTheFolderOfThePaneWithTheFocus) {
  TMainForm& form = Connected();
  ASSERT_EQ(Lists(), 1);
  // A listing asked for while the connection is busy would be dropped.
  ASSERT_TRUE(
      Wait([&] { return form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle; }));
  form.ListKeyUp(main_names::kRemoteList, TListKey::F5, false);
  EXPECT_TRUE(form.DirListTimerRunning()) << "the progress runs while the listing does";
  ASSERT_TRUE(Wait([&] { return Lists() == 2 && !form.DirListTimerRunning(); }));
  form.UserEnter(main_names::kRemoteList);
  ASSERT_TRUE(
      Wait([&] { return form.DrelmControl1.MainThread()->Progress().State == drelm::engine::wsIdle; }));
  form.UserClick(main_names::kRefreshButton);
  ASSERT_TRUE(Wait([&] { return Lists() == 3 && !form.DirListTimerRunning(); }));
  // With the local list focused, Refresh sends no listing to the server, so the count stays at 3.
  form.UserEnter(main_names::kLocalList);
  form.UserClick(main_names::kRefreshButton);
  EXPECT_EQ(Lists(), 3) << "the local pane is re-read instead";
}

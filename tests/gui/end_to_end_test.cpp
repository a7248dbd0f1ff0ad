// The desktop client end to end: the real main window and connect dialog,
// driven by mouse clicks and key presses, against pyftpdlib on 127.0.0.1.
// A session is opened through the connect dialog and from a URL on the
// command line; folders are entered and left; files and folders are
// downloaded and uploaded and arrive byte for byte.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <random>

#include "gui/list_drag.h"
#include "tests/gui/live_session.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;
using drelm::gui::test::TLiveSession;
using drelm::testing::MakeFolder;
using drelm::testing::ReadFile;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;
namespace fs = std::filesystem;

namespace {

// Contents no line-end conversion would leave alone: every byte value.
std::string Bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random() & 0xFF);
  return text;
}

class EndToEnd : public ::testing::Test {
 protected:
  std::unique_ptr<TLiveSession> live;

  virtual drelm::testing::TPyFtpdOptions ServerOptions() const { return {}; }

  void SetUp() override {
    test::App();
    if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
    live = std::make_unique<TLiveSession>(ServerOptions());
    const fs::path root = live->Server.Root();
    WriteFile(root / "alpha.bin", Bytes(300'000, 1));
    WriteFile(root / "gamma.dat", Bytes(70'001, 2));
    WriteFile(root / "skipped.bin", Bytes(10, 3));
    MakeFolder(root / "docs" / "deep");
    WriteFile(root / "docs" / "inner.bin", Bytes(5'000, 4));
    WriteFile(root / "docs" / "deep" / "x.bin", Bytes(1, 5));
    MakeFolder(root / "sub");
    WriteFile(root / "sub" / "one.bin", Bytes(20, 6));
    const std::string failure = live->Server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
  }
  void TearDown() override {
    if (live) {
      EXPECT_TRUE(live->Boxes.empty()) << live->Boxes.front();
    }
    live.reset();
  }

  void ExpectSameFile(const fs::path& a, const fs::path& b) {
    ASSERT_TRUE(fs::exists(a)) << a;
    ASSERT_TRUE(fs::exists(b)) << b;
    EXPECT_TRUE(ReadFile(a) == ReadFile(b)) << a << " and " << b << " differ";
  }
  bool RemoteShowsTheTop() {
    return live->Shows(main_names::kRemoteList, "alpha.bin") && live->Shows(main_names::kRemoteList, "docs");
  }
  bool QueueDone() { return live->Form().Queue().Idle() && live->Form().Queue().FailureCount() == 0; }
};

TEST_F(EndToEnd, ConnectDialogBrowsingDownloadUploadAndReconnect) {
  MakeFolder(live->Local / "uptree");
  WriteFile(live->Local / "up1.bin", Bytes(123'457, 7));
  WriteFile(live->Local / "up2.dat", Bytes(2, 8));
  WriteFile(live->Local / "uptree" / "leaf.bin", Bytes(999, 9));
  live->Start();
  drelm::client::TMainForm& form = live->Form();

  // Connect through the dialog: the remote pane shows the server's top.
  ASSERT_TRUE(live->ConnectThroughDialog());
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShowsTheTop(); })) << form.LogLines().back();
  EXPECT_TRUE(live->List(main_names::kRemoteList)->isEnabled());
  EXPECT_TRUE(live->Shows(main_names::kLocalList, "up1.bin")) << "the local pane shows the chosen folder";

  // Into a folder by a double click, and back with Backspace.
  ASSERT_TRUE(live->DoubleClickRow(main_names::kRemoteList, "sub"));
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kRemoteList, "one.bin"); }));
  EXPECT_FALSE(live->Shows(main_names::kRemoteList, "alpha.bin"));
  live->PressKey(main_names::kRemoteList, Qt::Key_Backspace);
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShowsTheTop(); }));

  // Two files and a folder, downloaded with the tool bar's button.
  ASSERT_TRUE(live->SelectRows(main_names::kRemoteList, {"alpha.bin", "gamma.dat", "docs"}));
  ASSERT_TRUE(live->ClickToolButton(main_names::kDownloadButton)) << "enabled by the selection";
  ASSERT_TRUE(live->WaitFor([&] { return QueueDone(); })) << form.LogLines().back();
  const fs::path root = live->Server.Root();
  for (const char* name : {"alpha.bin", "gamma.dat", "docs/inner.bin", "docs/deep/x.bin"})
    ExpectSameFile(root / name, live->Local / name);
  EXPECT_FALSE(fs::exists(live->Local / "skipped.bin"));
  EXPECT_FALSE(fs::exists(live->Local / "sub"));
  EXPECT_TRUE(live->List(main_names::kRemoteList)->selectionModel()->selectedRows().isEmpty())
      << "queued rows are deselected";

  // Local files and a folder, uploaded into the remote folder shown.
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kLocalList, "alpha.bin"); }))
      << "the local pane follows the downloads";
  // The pane re-reads its folder once the last download has settled; the
  // selection is made again until it holds, and used at once.
  ASSERT_TRUE(live->WaitFor([&] {
    return live->SelectRows(main_names::kLocalList, {"up1.bin", "up2.dat", "uptree"});
  }));
  ASSERT_TRUE(live->ClickToolButton(main_names::kUploadButton));
  ASSERT_TRUE(live->WaitFor([&] { return QueueDone(); })) << form.LogLines().back();
  for (const char* name : {"up1.bin", "up2.dat", "uptree/leaf.bin"})
    ExpectSameFile(live->Local / name, root / name);

  // Disconnect, and connect again through the dialog.
  ASSERT_TRUE(live->ClickToolButton(main_names::kDisconnectButton));
  ASSERT_TRUE(live->WaitFor([&] { return !form.DrelmControl1.Connected() && !form.ConnectedShown(); }));
  EXPECT_TRUE(live->Names(main_names::kRemoteList).empty());
  EXPECT_FALSE(live->List(main_names::kRemoteList)->isEnabled());
  ASSERT_TRUE(live->ConnectThroughDialog());
  ASSERT_TRUE(live->WaitFor([&] {
    return RemoteShowsTheTop() && live->Shows(main_names::kRemoteList, "up1.bin");
  })) << form.LogLines().back();
}

TEST_F(EndToEnd, FilesFromTheDesktopAndRowsOfTheOtherPaneAreDroppedIntoTransfers) {
  MakeFolder(live->Local / "droptree" / "inner");
  WriteFile(live->Local / "drop1.bin", Bytes(64'000, 10));
  WriteFile(live->Local / "droptree" / "inner" / "leaf.dat", Bytes(777, 11));
  live->Start({live->Url()});
  drelm::client::TMainForm& form = live->Form();
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShowsTheTop(); })) << form.LogLines().back();
  ASSERT_TRUE(live->DoubleClickRow(main_names::kRemoteList, "sub"));
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kRemoteList, "one.bin"); }));

  // A file and a folder from the file manager land in the remote folder shown.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(live->LocalDir() + "drop1.bin")),
                 QUrl::fromLocalFile(QString::fromStdString(live->LocalDir() + "droptree"))});
  ASSERT_TRUE(live->DropOn(main_names::kRemoteList, files));
  ASSERT_TRUE(live->WaitFor([&] { return QueueDone(); })) << form.LogLines().back();
  const fs::path sub = live->Server.Root() / "sub";
  ExpectSameFile(live->Local / "drop1.bin", sub / "drop1.bin");
  ExpectSameFile(live->Local / "droptree" / "inner" / "leaf.dat", sub / "droptree" / "inner" / "leaf.dat");

  // Rows of the remote pane dragged onto the local pane are downloaded.
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "one.bin"));
  std::unique_ptr<QMimeData> rows(MakeListRowsData(main_names::kRemoteList));
  ASSERT_TRUE(live->DropOn(main_names::kLocalList, *rows));
  ASSERT_TRUE(live->WaitFor([&] { return QueueDone(); })) << form.LogLines().back();
  ExpectSameFile(sub / "one.bin", live->Local / "one.bin");

  // Files from the file manager are not taken by the local pane.
  QMimeData again;
  again.setUrls({QUrl::fromLocalFile(QString::fromStdString(live->LocalDir() + "drop1.bin"))});
  EXPECT_FALSE(live->DropOn(main_names::kLocalList, again));
}

// A server that takes anonymous log-ons only, read-only.
class EndToEndAnonymous : public EndToEnd {
 protected:
  drelm::testing::TPyFtpdOptions ServerOptions() const override { return {.user = "", .writable = false}; }
};

TEST_F(EndToEndAnonymous, AUrlOnTheCommandLineConnectsAndTheQueueTakesKeysAndMenus) {
  live->Start({"ftp://127.0.0.1:" + std::to_string(live->Server.Port()) + "/"});
  drelm::client::TMainForm& form = live->Form();
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShowsTheTop(); })) << form.LogLines().back();

  // With processing off the jobs wait in the queue, where Delete removes
  // the selected one.
  ASSERT_TRUE(live->ClickToolButton(main_names::kQueueProcessingButton));
  ASSERT_FALSE(form.QueueProcessingOn());
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "alpha.bin"));
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "skipped.bin", Qt::ControlModifier));
  live->Action(main_names::kDownloadFilesItem)->trigger();
  ASSERT_EQ(live->Names(main_names::kQueueList), (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
  QAbstractItemModel* queue = live->List(main_names::kQueueList)->model();
  EXPECT_EQ(queue->index(0, 1).data().toString(), "alpha.bin");
  EXPECT_EQ(queue->index(0, 2).data().toString(), "293 KB");
  EXPECT_EQ(queue->index(0, 3).data().toString(), "1/3");
  QPoint second = live->List(main_names::kQueueList)->visualRect(queue->index(1, 0)).center();
  QTest::mouseClick(live->List(main_names::kQueueList)->viewport(), Qt::LeftButton, Qt::NoModifier, second);
  live->PressKey(main_names::kQueueList, Qt::Key_Delete);
  ASSERT_EQ(form.Queue().Count(), 1);
  EXPECT_EQ(queue->index(0, 1).data().toString(), "alpha.bin");

  // Processing on: the job left is downloaded.
  ASSERT_TRUE(live->ClickToolButton(main_names::kQueueProcessingButton));
  ASSERT_TRUE(live->WaitFor([&] { return QueueDone(); })) << form.LogLines().back();
  ExpectSameFile(live->Server.Root() / "alpha.bin", live->Local / "alpha.bin");
  EXPECT_FALSE(fs::exists(live->Local / "skipped.bin"));
  EXPECT_EQ(live->Names(main_names::kQueueList).size(), 0u);
}

}  // namespace

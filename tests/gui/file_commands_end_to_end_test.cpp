// The file commands end to end: the real window's menus, tool bar, popup
// items and keys against pyftpdlib on 127.0.0.1. Remote folders are made,
// entries renamed in place and by prompt, permissions set, files deleted
// and a tree deleted through the queue, all checked on the server's disk;
// a remote file is viewed; local files go to the trash of a temporary data
// folder and an .NFO file opens in the viewer in the DOS character set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <cstdlib>

#include "client/attrib_form.h"
#include "gui/text_viewer_window.h"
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

const std::string kNfo = "\xC9\xCD\xCD\xCD\xBB\r\n\xBA DRELM \xBA\r\n\xC8\xCD\xCD\xCD\xBC\r\n";

class FileCommandsEndToEnd : public ::testing::Test {
 protected:
  std::unique_ptr<TLiveSession> live;
  fs::path root;

  void SetUp() override {
    test::App();
    if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
    live = std::make_unique<TLiveSession>();
    root = live->Server.Root();
    WriteFile(root / "alpha.bin", "alpha");
    WriteFile(root / "gamma.dat", "gamma");
    WriteFile(root / "doomed.txt", "x");
    WriteFile(root / "mode.sh", "#!/bin/sh\n");
    fs::permissions(root / "mode.sh", fs::perms(0644));
    WriteFile(root / "readme.nfo", kNfo);
    MakeFolder(root / "tree" / "deeper");
    WriteFile(root / "tree" / "a.bin", "a");
    WriteFile(root / "tree" / "deeper" / "b.bin", "b");
    const std::string failure = live->Server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
  }
  void TearDown() override {
    if (live) {
      EXPECT_TRUE(live->Boxes.empty()) << live->Boxes.front();
    }
    live.reset();
  }

  // Answers the next input prompt with `text` once it shows.
  void AnswerPromptSoon(const QString& text, int tries = 0) {
    QTimer::singleShot(20, [this, text, tries] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* prompt = qobject_cast<QInputDialog*>(widget);
        if (prompt == nullptr || !prompt->isVisible()) continue;
        prompt->setTextValue(text);
        prompt->accept();
        return;
      }
      if (tries < 250) AnswerPromptSoon(text, tries + 1);
    });
  }
  // Plays `action` on the modal form dialog of `form` once it shows.
  void OnDialogSoon(const char* objectName, std::function<void(QWidget&)> action, int tries = 0) {
    QTimer::singleShot(20, [this, objectName, action, tries] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != objectName || !widget->isVisible()) continue;
        action(*widget);
        return;
      }
      if (tries < 250) OnDialogSoon(objectName, action, tries + 1);
    });
  }
  void TriggerMenuItem(const char* name) {
    QAction* action = live->Action(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  void TriggerPopupItem(const char* popup, const char* name) {
    std::unique_ptr<QMenu> menu(live->Window().MakePopupMenu(popup));
    QAction* action = menu->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  // The session log's lines that hold `text` (for failure messages).
  static std::string CommandLines(drelm::client::TMainForm& form, const std::string& text) {
    std::string found;
    for (const std::string& line : form.LogLines())
      if (line.find(text) != std::string::npos || line.starts_with("!")) found += line + "\n";
    return found;
  }
  // The main connection has no job: the next command list is taken.
  bool WaitIdle() {
    return live->WaitFor([&] {
      const drelm::engine::TDrelm* main = live->Form().DrelmControl1.MainThread();
      return main && main->Job.Kind.load() == drelm::engine::jkIdle;
    });
  }
  bool RemoteShows(const std::string& name) { return live->Shows(main_names::kRemoteList, name); }
  bool Connect() {
    live->Start({live->Url()});
    return live->WaitFor([&] { return RemoteShows("alpha.bin") && RemoteShows("tree"); });
  }
  template <typename T>
  std::vector<T*> Visible() {
    std::vector<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* typed = dynamic_cast<T*>(widget); typed && typed->isVisible()) found.push_back(typed);
    return found;
  }
};

TEST_F(FileCommandsEndToEnd, RemoteFolderRenameChmodDeleteTreeDeleteAndView) {
  ASSERT_TRUE(Connect());
  drelm::client::TMainForm& form = live->Form();

  // "Create Directory ..." of the "&Remote" menu.
  ASSERT_TRUE(WaitIdle());
  AnswerPromptSoon("made here");
  TriggerMenuItem(main_names::kRemoteCreateDirItem);
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShows("made here"); })) << form.LogLines().back();
  EXPECT_TRUE(fs::is_directory(root / "made here"));

  // F2 edits the caption in place; Enter sends the rename.
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "gamma.dat"));
  live->PressKey(main_names::kRemoteList, Qt::Key_F2);
  auto* editor = live->List(main_names::kRemoteList)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr) << "F2 opens the caption editor";
  editor->selectAll();
  QTest::keyClicks(editor, "renamed.dat");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShows("renamed.dat"); })) << form.LogLines().back();
  EXPECT_EQ(ReadFile(root / "renamed.dat"), "gamma");
  EXPECT_FALSE(fs::exists(root / "gamma.dat"));

  // "Rename File ..." by prompt.
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "alpha.bin"));
  AnswerPromptSoon("alpha two.bin");
  TriggerMenuItem(main_names::kRenameFileItem);
  ASSERT_TRUE(live->WaitFor([&] { return RemoteShows("alpha two.bin"); })) << form.LogLines().back();
  EXPECT_EQ(ReadFile(root / "alpha two.bin"), "alpha");

  // "Set Attributes ..." of the popup: the owner may now execute.
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "mode.sh"));
  std::string shownMode;
  OnDialogSoon(drelm::client::attrib_names::kForm, [&](QWidget& dialog) {
    shownMode = dialog.findChild<QLineEdit*>(drelm::client::attrib_names::kNumberField)->text().toStdString();
    // click(): a stretched check box takes mouse clicks only on its box and text.
    dialog.findChild<QAbstractButton*>(drelm::client::attrib_names::kBoxes[2])->click();
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(drelm::client::attrib_names::kSetButton),
                      Qt::LeftButton);
  });
  TriggerPopupItem(main_names::kRemotePopupMenu, "SetAttributes1");
  EXPECT_EQ(shownMode, "644");
  ASSERT_TRUE(live->WaitFor([&] {
    struct stat info {};
    return ::stat((root / "mode.sh").c_str(), &info) == 0 && (info.st_mode & 0777) == 0744;
  })) << CommandLines(form, "SITE");

  // Shift+Delete deletes without asking.
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "doomed.txt"));
  live->List(main_names::kRemoteList)->setFocus();
  QTest::keyClick(live->List(main_names::kRemoteList), Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_TRUE(live->WaitFor([&] { return !RemoteShows("doomed.txt"); })) << form.LogLines().back();
  EXPECT_FALSE(fs::exists(root / "doomed.txt"));

  // "Recursive Delete" goes through the queue.
  ASSERT_TRUE(live->ClickRow(main_names::kRemoteList, "tree"));
  live->Form().SetQueueProcessing(true);
  TriggerPopupItem(main_names::kRemotePopupMenu, "RecursiveDelete1");
  ASSERT_TRUE(live->WaitFor([&] { return !fs::exists(root / "tree"); })) << form.LogLines().back();
  ASSERT_TRUE(live->WaitFor([&] {
    return std::any_of(form.LogLines().begin(), form.LogLines().end(), [](const std::string& line) {
      return line.starts_with("~ Successfully deleted /tree");
    });
  }));

  // "View File" on the tool bar streams the file into a viewer.
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(live->WaitFor([&] { return live->ClickRow(main_names::kRemoteList, "readme.nfo"); }));
  ASSERT_TRUE(live->ClickToolButton(main_names::kViewFileButton));
  ASSERT_TRUE(live->WaitFor([&] { return form.ViewFileWindow() && form.ViewFileWindow()->CanClose(); }))
      << form.LogLines().back();
  drelm::client::TTextViewer& viewer = *form.ViewFileWindow();
  EXPECT_EQ(viewer.Caption(), "readme.nfo");
  ASSERT_EQ(viewer.LineCount(), 3u);
  viewer.SetCharset(drelm::client::TViewerCharset::Dos);
  EXPECT_EQ(viewer.DisplayLine(1), "║ DRELM ║");
  auto* window = dynamic_cast<TTextViewerWindow*>(viewer.ViewerView());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Lines()->model()->rowCount(), 3);
  EXPECT_EQ(window->Lines()->model()->index(0, 0).data().toString().toStdString(), "╔═══╗");
  window->close();
  ASSERT_TRUE(live->WaitFor([&] { return form.Viewers().empty(); }));
}

TEST_F(FileCommandsEndToEnd, LocalFolderRenameTrashAndTheNfoViewer) {
  const fs::path data = live->Data.Path() / "xdg-data";
  MakeFolder(data);
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string savedData = oldData ? oldData : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  WriteFile(live->Local / "art.nfo", kNfo);
  WriteFile(live->Local / "old.txt", "old");
  WriteFile(live->Local / "trash me.txt", "bye");
  live->Store("UseRecycleBin", 1u);
  live->Start();
  drelm::client::TMainForm& form = live->Form();
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kLocalList, "old.txt"); }));

  // "Create Directory ..." of the "&Local" menu.
  AnswerPromptSoon("new folder");
  TriggerMenuItem(main_names::kLocalCreateDirItem);
  EXPECT_TRUE(fs::is_directory(live->Local / "new folder"));
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kLocalList, "new folder"); }));

  // F2 in place.
  ASSERT_TRUE(live->ClickRow(main_names::kLocalList, "old.txt"));
  live->PressKey(main_names::kLocalList, Qt::Key_F2);
  auto* editor = live->List(main_names::kLocalList)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "new.txt");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kLocalList, "new.txt"); }));
  EXPECT_EQ(ReadFile(live->Local / "new.txt"), "old");

  // The popup's "Deletes selected files": into the trash.
  ASSERT_TRUE(live->WaitFor([&] { return live->ClickRow(main_names::kLocalList, "trash me.txt"); }));
  TriggerPopupItem(main_names::kLocalPopupMenu, "DeleteFiles3");
  ASSERT_TRUE(live->WaitFor([&] { return !fs::exists(live->Local / "trash me.txt"); }));
  EXPECT_EQ(ReadFile(data / "Trash" / "files" / "trash me.txt"), "bye");
  EXPECT_TRUE(fs::exists(data / "Trash" / "info" / "trash me.txt.trashinfo"));

  // A double click on an .NFO file opens the viewer; "S" picks the DOS set.
  ASSERT_TRUE(live->WaitFor([&] { return live->DoubleClickRow(main_names::kLocalList, "art.nfo"); }));
  ASSERT_TRUE(live->WaitFor([&] { return !Visible<TTextViewerWindow>().empty(); }));
  TTextViewerWindow* window = Visible<TTextViewerWindow>().front();
  // The plain letter keys of the "Display" items work in the active viewer.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
  QTest::keyClick(window->Lines(), Qt::Key_S);
  ASSERT_EQ(form.Viewers().size(), 1u);
  EXPECT_EQ(form.Viewers().front()->Charset(), drelm::client::TViewerCharset::Dos);
  EXPECT_EQ(window->Lines()->model()->index(2, 0).data().toString().toStdString(), "╚═══╝");
  QTest::keyClick(window->Lines(), Qt::Key_A);
  EXPECT_EQ(form.Viewers().front()->Charset(), drelm::client::TViewerCharset::Windows);
  window->close();
  ASSERT_TRUE(live->WaitFor([&] { return form.Viewers().empty(); }));

  if (oldData)
    ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace

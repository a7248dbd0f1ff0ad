// The bookmark manager's Qt window on the offscreen platform: it shows the
// tree read from the file, follows the selection with its commands and
// status line, connects on a double click and saves when it closes.
#include "gui/bookmark_manager_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "bookmarks/bookmark_file.h"
#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm;

namespace {

bookmarks::TBookmarkData Server(const std::string& host, const std::string& description) {
  bookmarks::TBookmarkData b;
  b.Hostname = host;
  b.Username = "anna";
  b.Description = description;
  b.RemoteDir = "/pub";
  b.Port = 21;
  return b;
}

TEST(BookmarkManagerWindow, ShowsTheFileAndConnectsOnDoubleClick) {
  gui::test::App();
  drelm::testing::TTempFolder folder("drelm-bookmark-window");
  const std::string file = (folder / bookmarks::kBookmarkFileName).string();
  {
    bookmarks::TBookmarkTree tree;
    bookmarks::TBookmarkFolder& work = tree.AddTopLevel("Work");
    work.Bookmarks = {Server("ftp.example.org", "Example"), Server("mirror.example.net", "Mirror")};
    work.Bookmarks[1].UsagePassword = "guard";
    work.AddChild("Archive");
    tree.AddTopLevel("Home");
    bookmarks::SaveBookmarkFile(file, tree);
  }
  bookmarks::TBookmarkForm form(file, {}, {});
  gui::TBookmarkManagerWindow window(form, nullptr);
  window.show();
  ASSERT_EQ(window.FolderTree()->topLevelItemCount(), 2);
  EXPECT_EQ(window.FolderTree()->topLevelItem(0)->child(0)->text(0), "Archive");
  EXPECT_FALSE(window.Action("Add Bookmark")->isEnabled());

  window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0));
  ASSERT_EQ(window.BookmarkList()->topLevelItemCount(), 2);
  EXPECT_TRUE(window.Action("Add Bookmark")->isEnabled());
  EXPECT_FALSE(window.Action("Connect")->isEnabled());
  window.Action("Show Details")->trigger();
  EXPECT_EQ(window.BookmarkList()->topLevelItem(1)->text(1), "***");

  window.BookmarkList()->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(window.Action("Connect")->isEnabled());
  EXPECT_EQ(window.StatusLine()->text(), "ftp.example.org:21 /pub");
  if (const char* picture = std::getenv("DRELM_BOOKMARK_PICTURE")) {
    EXPECT_TRUE(window.grab().save(picture));
  }

  const QRect row = window.BookmarkList()->visualItemRect(window.BookmarkList()->topLevelItem(0));
  // A double click is a press and release, then the second press.
  QTest::mouseClick(window.BookmarkList()->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(window.BookmarkList()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  ASSERT_TRUE(form.ChosenBookmark());
  EXPECT_EQ(form.ChosenBookmark()->Hostname, "ftp.example.org");
}

TEST(BookmarkManagerWindow, OpensInTheViewTheFormKeeps) {
  gui::test::App();
  drelm::testing::TTempFolder folder("drelm-bookmark-window");
  bookmarks::TBookmarkForm form((folder / bookmarks::kBookmarkFileName).string(), {}, {});
  form.ShowDetails = true;
  gui::TBookmarkManagerWindow window(form, nullptr);
  EXPECT_TRUE(window.Action("Show Details")->isChecked());
  EXPECT_FALSE(window.BookmarkList()->isColumnHidden(1));
  window.Action("Show Icons")->trigger();
  EXPECT_FALSE(form.ShowDetails);
  EXPECT_TRUE(window.BookmarkList()->isColumnHidden(1));
}

TEST(BookmarkManagerWindow, ClosingSavesTheTree) {
  gui::test::App();
  drelm::testing::TTempFolder folder("drelm-bookmark-window");
  const std::string file = (folder / bookmarks::kBookmarkFileName).string();
  bookmarks::TBookmarkForm form(file, {}, {});
  {
    gui::TBookmarkManagerWindow window(form, nullptr);
    window.show();
    window.Action("Add Folder")->trigger();
    EXPECT_EQ(window.FolderTree()->topLevelItemCount(), 1);
    window.reject();
  }
  bookmarks::TBookmarkTree onDisk;
  bookmarks::LoadBookmarkFile(file, onDisk, {});
  EXPECT_EQ(onDisk.PreOrder().size(), 1u);
}

TEST(BookmarkManagerWindow, PopupMenusAndTheDeleteKeyReachTheCommands) {
  gui::test::App();
  drelm::testing::TTempFolder folder("drelm-bookmark-window");
  const std::string file = (folder / bookmarks::kBookmarkFileName).string();
  {
    bookmarks::TBookmarkTree tree;
    bookmarks::TBookmarkFolder& work = tree.AddTopLevel("Work");
    work.Bookmarks = {Server("ftp.example.org", "Example"), Server("mirror.example.net", "Mirror")};
    bookmarks::SaveBookmarkFile(file, tree);
  }
  std::vector<std::string> asked;
  bookmarks::TBookmarkFormHooks hooks;
  hooks.ConfirmWarning = [&](const std::string& question) {
    asked.push_back(question);
    return true;
  };
  bookmarks::TBookmarkForm form(file, {}, hooks);
  gui::TBookmarkManagerWindow window(form, nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0));

  // The list's popup opens where it was asked for, with the commands the selection allows.
  QTreeWidget* list = window.BookmarkList();
  emit list->customContextMenuRequested(QPoint(5, 5));
  ASSERT_TRUE(window.ListPopup()->isVisible());
  QStringList enabled;
  for (QAction* action : window.ListPopup()->actions())
    if (action->isEnabled() && !action->isSeparator()) enabled << action->text();
  EXPECT_EQ(enabled, (QStringList{"Add Bookmark", "Add URL (Clipboard)"}));
  if (const char* picture = std::getenv("DRELM_BOOKMARK_POPUP_PICTURE")) {
    EXPECT_TRUE(window.ListPopup()->grab().save(picture));
  }
  window.ListPopup()->close();
  emit window.FolderTree()->customContextMenuRequested(QPoint(5, 5));
  EXPECT_TRUE(window.TreePopup()->isVisible());
  window.TreePopup()->close();

  // Delete on the list: nothing while a caption is edited, else the selected rows go.
  list->setFocus();
  list->topLevelItem(1)->setSelected(true);
  list->editItem(list->topLevelItem(1), 0);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, list);
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  QTest::keyClick(editor, Qt::Key_Escape);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Example");
  EXPECT_EQ(asked.size(), 1u);

  // Delete on the tree removes the selected folder.
  window.FolderTree()->setFocus();
  QTest::keyClick(window.FolderTree(), Qt::Key_Delete);
  EXPECT_EQ(window.FolderTree()->topLevelItemCount(), 0);
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace

// The file panes' popup menus: built from the logic's elements after the
// logic has readied them, with its enabled and checked states, and running
// the logic's click when an item is chosen. DRELM_POPUP_PICTURE names a PNG
// file that gets a picture of the open remote popup.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <cstdlib>

#include "client/display_name.h"
#include "tests/gui/live_session.h"
#include "tests/gui/qt_app.h"

using drelm::gui::test::TLiveSession;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;

namespace {

// findChild searches recursively by default, so an action owned by a sub-menu is found as well;
// nullptr when no action has that name.
QAction* ActionOf(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

// The actions of a menu that are shown, by caption.
QStringList ShownCaptions(QMenu* menu) {
  // Hidden actions are left out, and the order is that of menu->actions(), so the comparison with
  // the roots is order-sensitive.
  QStringList captions;
  for (QAction* action : menu->actions())
    if (action->isVisible()) captions << action->text();
  return captions;
}

class PanePopups : public ::testing::Test {
 protected:
  // Each test needs the one QApplication before any widget is made.
  void SetUp() override { drelm::gui::test::App(); }
};

TEST_F(PanePopups, DisconnectedPanesOfferTheirItemsWithTheLogicsStatesAndTheRootsToChangeTo) {
  TLiveSession live;
  WriteFile(live.Local / "note.txt", "x");
  drelm::gui::TMainWindow& window = live.Start();
  drelm::client::TMainForm& form = live.Form();

  // The made menu is held in a unique_ptr, so it is deleted when the test ends or the pointer is
  // reset.
  std::unique_ptr<QMenu> remote(window.MakePopupMenu(main_names::kRemotePopupMenu));
  EXPECT_EQ(remote->objectName(), main_names::kRemotePopupMenu);
  QAction* download = ActionOf(remote.get(), main_names::kRemotePopupDownloadItem);
  ASSERT_NE(download, nullptr);
  // The caption is taken from the form's element of the same name, not fixed in the view.
  EXPECT_EQ(download->text().toStdString(), form.Element(main_names::kRemotePopupDownloadItem).Caption);
  EXPECT_FALSE(download->isEnabled()) << "nothing to download without a session";
  auto* sort = remote->findChild<QMenu*>(main_names::kRemoteSortMenu);
  ASSERT_NE(sort, nullptr) << "Sort Order is a sub-menu";
  // With no session, the Sort Order sub-menu is disabled as a whole.
  EXPECT_FALSE(sort->menuAction()->isEnabled());
  QAction* dirsFirst = ActionOf(remote.get(), main_names::kRemoteDirsFirstItem);
  ASSERT_NE(dirsFirst, nullptr);
  // Directories first is a checkable item and starts checked.
  EXPECT_TRUE(dirsFirst->isCheckable() && dirsFirst->isChecked());

  // The local popup: a right click on a row selects it; Upload waits for a session.
  QPoint point;
  // RowPoint fills `point` only once the local list shows note.txt, so the test waits for the
  // listing to appear.
  ASSERT_TRUE(live.WaitFor([&] { return live.RowPoint(main_names::kLocalList, "note.txt", point); }));
  // Pressing and releasing the right button on the row selects it, as the check on SelectedRows
  // below confirms.
  QTest::mousePress(live.List(main_names::kLocalList)->viewport(), Qt::RightButton, {}, point);
  QTest::mouseRelease(live.List(main_names::kLocalList)->viewport(), Qt::RightButton, {}, point);
  const int row = live.RowOf(main_names::kLocalList, "note.txt");
  EXPECT_EQ(form.ListModel(main_names::kLocalList)->SelectedRows(), std::vector<int>{row});
  std::unique_ptr<QMenu> local(window.MakePopupMenu(main_names::kLocalPopupMenu));
  QAction* upload = ActionOf(local.get(), main_names::kLocalPopupUploadItem);
  ASSERT_NE(upload, nullptr);
  EXPECT_FALSE(upload->isEnabled());
  auto* drives = local->findChild<QMenu*>(main_names::kChangeDriveMenu);
  ASSERT_NE(drives, nullptr) << "the roots are made as the menu opens";
  QStringList roots;
  // Each root is shown through DisplayName, so the expected captions go through the same
  // conversion and stay in DriveRoots order.
  for (const std::string& root : form.DriveRoots())
    roots << QString::fromStdString(drelm::client::DisplayName(root));
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(ShownCaptions(drives), roots);
}

TEST_F(PanePopups, RemotePopupDownloadsTheRightClickedFileAndChecksTheHeadersSort) {
  if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
  TLiveSession live;
  // The two files differ in size, 3000 bytes against 20, so sorting by size has an effect and the
  // downloaded file can be told apart by its content.
  WriteFile(live.Server.Root() / "alpha.bin", std::string(3000, 'a'));
  WriteFile(live.Server.Root() / "beta.bin", std::string(20, 'b'));
  const std::string failure = live.Server.Start();
  ASSERT_TRUE(failure.empty()) << failure;
  drelm::gui::TMainWindow& window = live.Start();
  drelm::client::TMainForm& form = live.Form();
  ASSERT_TRUE(live.ConnectThroughDialog());
  ASSERT_TRUE(live.WaitFor([&] { return live.Shows(main_names::kRemoteList, "beta.bin"); }));

  // A header click sorts by size: the popup's check mark moves there.
  QTreeView* list = live.List(main_names::kRemoteList);
  QHeaderView* header = list->header();
  // Clicks 5 pixels inside header section 1 at half the header's height, which sorts by that
  // column.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  std::unique_ptr<QMenu> sorted(window.MakePopupMenu(main_names::kRemotePopupMenu));
  EXPECT_TRUE(ActionOf(sorted.get(), main_names::kRemoteSortBySizeItem)->isChecked());
  EXPECT_FALSE(ActionOf(sorted.get(), main_names::kRemoteUnsortedItem)->isChecked());
  // With a session, the Sort Order sub-menu becomes enabled.
  EXPECT_TRUE(sorted->findChild<QMenu*>(main_names::kRemoteSortMenu)->menuAction()->isEnabled());
  // Deletes this menu before the keyboard popup opens, so the later search finds the menu that
  // event opened.
  sorted.reset();

  // The menu key's popup (as a right click's) opens the pane's menu.
  QPoint point;
  ASSERT_TRUE(live.RowPoint(main_names::kRemoteList, "beta.bin", point));
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, point);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, point);
  // A Keyboard-reason context menu event at the list's origin stands in for the menu key; the
  // right click before it has already selected beta.bin.
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
  QApplication::sendEvent(list, &event);
  QMenu* open = nullptr;
  ASSERT_TRUE(live.WaitFor([&] {
    // The last visible menu with the remote popup's name is kept; menus that are not shown are
    // passed over.
    for (QMenu* menu : window.findChildren<QMenu*>(main_names::kRemotePopupMenu))
      if (menu->isVisible()) open = menu;
    return open != nullptr;
  }));
  if (const char* picture = std::getenv("DRELM_POPUP_PICTURE")) {
    EXPECT_TRUE(open->grab().save(picture));
  }
  QAction* download = ActionOf(open, main_names::kRemotePopupDownloadItem);
  ASSERT_NE(download, nullptr);
  EXPECT_TRUE(download->isEnabled()) << "the right-clicked row is selected";
  // trigger runs the form's click as choosing the item would.
  download->trigger();
  open->close();
  ASSERT_TRUE(live.WaitFor([&] {
    return form.Queue().Idle() && std::filesystem::exists(live.Local / "beta.bin");
  })) << form.LogLines().back();
  EXPECT_EQ(drelm::testing::ReadFile(live.Local / "beta.bin"), std::string(20, 'b'));
  // Only beta.bin was selected, so alpha.bin must not have been fetched.
  EXPECT_FALSE(std::filesystem::exists(live.Local / "alpha.bin")) << "only the right-clicked file";
}

}  // namespace

// The bookmark manager's Qt window on the offscreen platform: it shows the
// tree read from the file in both view styles, follows the selection with
// its commands and status line, connects on a double click, takes drops on
// its tree, finds bookmarks with a dialog that stays open, shows the texts
// of the language file and saves when it closes. With DRELM_SCREENSHOT_DIR
// set, the tests save pictures of the window there.
#include "gui/bookmark_manager_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_manager_names.h"
#include "gui/bookmark_find_dialog.h"
#include "gui/bookmark_folder_model.h"
#include "gui/bookmark_list_model.h"
#include "language/res_loader.h"
#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm;
namespace names = bookmarks::bookmark_names;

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

void SavePicture(QWidget& widget, const char* name) {
  if (const char* folder = std::getenv("DRELM_SCREENSHOT_DIR")) {
    EXPECT_TRUE(widget.grab().save(QString(folder) + "/" + name + ".png"));
  }
}

// The folder names of the tree in pre-order, each with its depth.
std::vector<std::string> Layout(const bookmarks::TBookmarkTree& tree) {
  std::vector<std::string> layout;
  for (const bookmarks::TBookmarkFolder* folder : tree.PreOrder()) {
    std::string line = std::string(static_cast<std::size_t>(folder->Level()) * 2, ' ') + folder->Name + ":";
    for (const bookmarks::TBookmarkData& b : folder->Bookmarks) line += " " + b.Description;
    layout.push_back(line);
  }
  return layout;
}

class BookmarkManagerWindow : public ::testing::Test {
 protected:
  // The file holds Work (Example, Mirror, the latter secured) with the
  // subfolder Archive (Old), and Home.
  BookmarkManagerWindow() {
    gui::test::App();
    bookmarks::TBookmarkTree tree;
    bookmarks::TBookmarkFolder& work = tree.AddTopLevel("Work");
    work.Bookmarks = {Server("ftp.example.org", "Example"), Server("mirror.example.net", "Mirror")};
    work.Bookmarks[1].UsagePassword = "guard";
    work.AddChild("Archive").Bookmarks = {Server("old.example.org", "Old")};
    tree.AddTopLevel("Home");
    bookmarks::SaveBookmarkFile(file, tree);
  }

  gui::TBookmarkManagerWindow& Open() {
    form = std::make_unique<bookmarks::TBookmarkForm>(file, bookmarks::TBookmarkDefaults{}, hooks);
    window = std::make_unique<gui::TBookmarkManagerWindow>(*form, nullptr);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  QModelIndex FolderIndex(const std::string& name) const {
    for (bookmarks::TBookmarkFolder* folder : form->Tree().PreOrder())
      if (folder->Name == name) return window->FolderModel()->IndexOf(folder);
    return {};
  }
  void SelectFolder(const std::string& name) { window->FolderTree()->setCurrentIndex(FolderIndex(name)); }
  void SelectRows(std::initializer_list<int> rows) {
    QItemSelectionModel* selection = window->BookmarkList()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
      selection->select(window->ListModel()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : window->BookmarkList()->selectionModel()->selectedRows())
      rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  QString CurrentFolder() const { return window->FolderTree()->currentIndex().data().toString(); }

  drelm::testing::TTempFolder folder{"drelm-bookmark-window"};
  std::string file = (folder / bookmarks::kBookmarkFileName).string();
  bookmarks::TBookmarkFormHooks hooks;
  std::unique_ptr<bookmarks::TBookmarkForm> form;
  std::unique_ptr<gui::TBookmarkManagerWindow> window;
};

TEST_F(BookmarkManagerWindow, ShowsTheFileAndConnectsOnDoubleClick) {
  gui::TBookmarkManagerWindow& shown = Open();
  QAbstractItemModel* folders = shown.FolderTree()->model();
  ASSERT_EQ(folders->rowCount(), 2);
  EXPECT_EQ(folders->index(0, 0, folders->index(0, 0)).data().toString(), "Archive");
  EXPECT_FALSE(shown.Action(names::kAddBookmarkItem)->isEnabled());

  SelectFolder("Work");
  QAbstractItemModel* list = shown.BookmarkList()->model();
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_TRUE(shown.Action(names::kAddBookmarkItem)->isEnabled());
  EXPECT_FALSE(shown.Action(names::kConnectItem)->isEnabled());
  shown.Action(names::kShowDetailsItem)->trigger();
  EXPECT_EQ(list->index(1, 1).data().toString(), "***");
  EXPECT_EQ(list->index(0, 1).data().toString(), "ftp.example.org:21");
  EXPECT_EQ(list->headerData(3, Qt::Horizontal).toString(), "Directory");

  SelectRows({0});
  EXPECT_TRUE(shown.Action(names::kConnectItem)->isEnabled());
  EXPECT_EQ(shown.StatusLine()->text(), "ftp.example.org:21 /pub");
  SavePicture(shown, "bookmark-manager-details");

  const QRect row = shown.BookmarkList()->visualRect(list->index(0, 0));
  // A double click is a press and release, then the second press.
  QTest::mouseClick(shown.BookmarkList()->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(shown.BookmarkList()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(shown.result(), QDialog::Accepted);
  ASSERT_TRUE(form->ChosenBookmark());
  EXPECT_EQ(form->ChosenBookmark()->Hostname, "ftp.example.org");
}

// "Show Icons" draws the rows as large pictures, "Show Details" as rows with
// small ones and columns; both show one selection.
TEST_F(BookmarkManagerWindow, TheTwoViewStylesShareTheRowsAndTheSelection) {
  gui::TBookmarkManagerWindow& shown = Open();
  auto* stack = qobject_cast<QStackedWidget*>(shown.BookmarkList()->parentWidget());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->currentWidget(), shown.BookmarkIcons());
  EXPECT_TRUE(shown.Action(names::kShowIconsItem)->isChecked());
  EXPECT_EQ(shown.BookmarkIcons()->viewMode(), QListView::IconMode);
  EXPECT_GT(shown.BookmarkIcons()->iconSize().width(), shown.BookmarkList()->iconSize().width());

  SelectFolder("Work");
  shown.BookmarkIcons()->selectionModel()->select(shown.ListModel()->index(1, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(form->SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(shown.StatusLine()->text(), "mirror.example.net:21 ");
  // A plain and a secured bookmark have different pictures.
  const QIcon plain = shown.ListModel()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  const QIcon secured = shown.ListModel()->index(1, 0).data(Qt::DecorationRole).value<QIcon>();
  EXPECT_NE(plain.pixmap(32).toImage(), secured.pixmap(32).toImage());
  SavePicture(shown, "bookmark-manager-icons");

  shown.Action(names::kShowDetailsItem)->trigger();
  EXPECT_TRUE(form->ShowDetails);
  EXPECT_EQ(stack->currentWidget(), shown.BookmarkList());
  EXPECT_TRUE(shown.BookmarkList()->selectionModel()->isRowSelected(1, {}));
}

TEST_F(BookmarkManagerWindow, OpensInTheViewTheFormKeeps) {
  form = std::make_unique<bookmarks::TBookmarkForm>(file, bookmarks::TBookmarkDefaults{}, hooks);
  form->ShowDetails = true;
  gui::TBookmarkManagerWindow shown(*form, nullptr);
  EXPECT_TRUE(shown.Action(names::kShowDetailsItem)->isChecked());
  EXPECT_EQ(shown.ShownList(), shown.BookmarkList());
  shown.Action(names::kShowIconsItem)->trigger();
  EXPECT_FALSE(form->ShowDetails);
  EXPECT_EQ(shown.ShownList(), shown.BookmarkIcons());
}

TEST_F(BookmarkManagerWindow, ClosingSavesTheTree) {
  Open();
  window->Action(names::kAddFolderItem)->trigger();
  EXPECT_EQ(window->FolderTree()->model()->rowCount(), 3);
  window->reject();
  bookmarks::TBookmarkTree onDisk;
  bookmarks::LoadBookmarkFile(file, onDisk, {});
  EXPECT_EQ(onDisk.PreOrder().size(), 4u);
}

TEST_F(BookmarkManagerWindow, PopupMenusAndTheDeleteKeyReachTheCommands) {
  std::vector<std::string> asked;
  hooks.ConfirmWarning = [&](const std::string& question) {
    asked.push_back(question);
    return true;
  };
  gui::TBookmarkManagerWindow& shown = Open();
  shown.Action(names::kShowDetailsItem)->trigger();
  SelectFolder("Work");

  // The list's popup opens where it was asked for, with the commands the
  // selection allows; "Add URL (Clipboard)" only for an FTP URL there.
  QTreeView* list = shown.BookmarkList();
  struct Case {
    const char* clipboard;
    QStringList enabled;
  };
  for (const Case& c : {Case{"FtP://files.example.org/pub", {"Add Bookmark", "Add URL (Clipboard)"}},
                        Case{"http://files.example.org/", {"Add Bookmark"}}}) {
    QApplication::clipboard()->setText(c.clipboard);
    emit list->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(shown.ListPopup()->isVisible());
    QStringList enabled;
    for (QAction* action : shown.ListPopup()->actions())
      if (action->isEnabled() && !action->isSeparator()) enabled << action->text();
    EXPECT_EQ(enabled, c.enabled) << c.clipboard;
    EXPECT_EQ(shown.Action(names::kAddURLItem)->isEnabled(), c.enabled.size() == 2) << c.clipboard;
    if (c.enabled.size() == 2) SavePicture(*shown.ListPopup(), "bookmark-manager-popup");
    shown.ListPopup()->close();
  }
  emit shown.FolderTree()->customContextMenuRequested(QPoint(5, 5));
  EXPECT_TRUE(shown.TreePopup()->isVisible());
  shown.TreePopup()->close();

  // Delete on the list: nothing while a caption is edited, else the selected rows go.
  list->setFocus();
  SelectRows({1});
  list->edit(shown.ListModel()->index(1, 0));
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, list);
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(list->model()->rowCount(), 2);
  QTest::keyClick(editor, Qt::Key_Escape);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Example");
  EXPECT_EQ(asked.size(), 1u);

  // Delete on the tree removes the selected folder with its subfolder.
  shown.FolderTree()->setFocus();
  QTest::keyClick(shown.FolderTree(), Qt::Key_Delete);
  EXPECT_EQ(shown.FolderTree()->model()->rowCount(), 1);
  EXPECT_EQ(asked.size(), 2u);
}

// Drags over the tree as Qt's views take them: the drag's data comes from the
// model of the view it starts in, the drop goes to the view's viewport.
class BookmarkDrops : public BookmarkManagerWindow {
 protected:
  // Drags `data` to the middle of `target` in the tree; true when the tree
  // takes the drop. `picture` names a picture taken while over the target.
  bool DropOn(const QModelIndex& target, const QMimeData& data, const char* picture = nullptr) {
    QTreeView* tree = window->FolderTree();
    const QPoint at = tree->visualRect(target).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    if (picture) SavePicture(*window, picture);
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(tree->viewport(), &leave);
      return false;
    }
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    return drop.isAccepted();
  }
  std::unique_ptr<QMimeData> DragFolder(const std::string& name) {
    SelectFolder(name);
    return std::unique_ptr<QMimeData>(window->FolderModel()->mimeData({FolderIndex(name)}));
  }
  std::unique_ptr<QMimeData> DragRows(const std::string& from, std::initializer_list<int> rows) {
    SelectFolder(from);
    SelectRows(rows);
    return std::unique_ptr<QMimeData>(
        window->ListModel()->mimeData(window->BookmarkList()->selectionModel()->selectedIndexes()));
  }
  std::vector<std::string> OnDisk() const {
    bookmarks::TBookmarkTree tree;
    bookmarks::LoadBookmarkFile(file, tree, {});
    return Layout(tree);
  }
};

TEST_F(BookmarkDrops, MoveBookmarksAndFoldersAndTheFileKeepsTheNewLayout) {
  Open();
  window->Action(names::kShowDetailsItem)->trigger();

  // Rows of the list onto another folder: they go to the end of its list.
  auto rows = DragRows("Work", {1});
  ASSERT_NE(form->DragSourceFolder(), nullptr);
  EXPECT_EQ(form->DragSourceFolder()->Name, "Work");
  ASSERT_TRUE(DropOn(FolderIndex("Archive"), *rows, "bookmark-manager-drag"));
  EXPECT_EQ(CurrentFolder(), "Work");
  EXPECT_EQ(window->BookmarkList()->model()->rowCount(), 1);

  // A folder onto another folder: it becomes the target's last child.
  auto home = DragFolder("Home");
  ASSERT_TRUE(DropOn(FolderIndex("Archive"), *home));
  const std::vector<std::string> expected = {"Work: Example", "  Archive: Old Mirror", "    Home:"};
  EXPECT_EQ(Layout(form->Tree()), expected);
  EXPECT_EQ(window->FolderTree()->model()->rowCount(), 1);
  EXPECT_TRUE(window->FolderTree()->isExpanded(FolderIndex("Archive")));

  window->reject();
  EXPECT_EQ(OnDisk(), expected);
}

TEST_F(BookmarkDrops, AFolderNeverGoesIntoItselfOrItsOwnSubfolder) {
  Open();
  const std::vector<std::string> before = Layout(form->Tree());
  auto work = DragFolder("Work");
  EXPECT_FALSE(DropOn(FolderIndex("Work"), *work));  // onto the folder the drag started in
  work = DragFolder("Work");
  EXPECT_FALSE(DropOn(FolderIndex("Archive"), *work));
  EXPECT_EQ(Layout(form->Tree()), before);
  EXPECT_EQ(window->FolderTree()->model()->rowCount(), 2);

  // Rows dropped on the folder they come from stay where they are.
  auto rows = DragRows("Work", {0});
  EXPECT_FALSE(DropOn(FolderIndex("Work"), *rows));
  // Data that is no drag of this window is refused.
  QMimeData foreign;
  foreign.setText("Home");
  EXPECT_FALSE(DropOn(FolderIndex("Home"), foreign));
  EXPECT_EQ(Layout(form->Tree()), before);
  window->reject();
  EXPECT_EQ(OnDisk(), before);
}

// "Find ..." opens a dialog that stays open while the user works in the
// window; each "Find Next" goes on after the current row, through the
// folders in order, and the dialog closes at the end.
TEST_F(BookmarkManagerWindow, TheFindDialogStaysOpenAndGoesOnFromTheCurrentRow) {
  gui::TBookmarkManagerWindow& shown = Open();
  shown.Action(names::kShowDetailsItem)->trigger();
  shown.Action(names::kFindByHostItem)->trigger();
  EXPECT_TRUE(form->FindByHost);
  SelectFolder("Work");
  shown.Action(names::kFindItem)->trigger();
  gui::TBookmarkFindDialog* find = shown.FindDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  EXPECT_FALSE(find->isModal());
  SavePicture(*find, "bookmark-manager-find");

  QTest::keyClicks(find->TextField(), "EXAMPLE.ORG");
  QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentFolder(), "Work");
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentFolder(), "Archive");
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(find->isVisible());

  // The user picks another row meanwhile: the search goes on from there.
  SelectFolder("Work");
  SelectRows({1});
  QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentFolder(), "Archive");
  QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);  // nothing after Old
  EXPECT_FALSE(find->isVisible());
  EXPECT_EQ(CurrentFolder(), "Archive");

  // By description, in any letter case.
  shown.Action(names::kFindByDescriptionItem)->trigger();
  SelectFolder("Work");
  shown.Action(names::kFindItem)->trigger();
  EXPECT_TRUE(find->isVisible());
  find->TextField()->setText("mIrRoR");
  QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(shown.StatusLine()->text(), "mirror.example.net:21 ");
}

// The texts of the language file's sections, put into the form's texts
// before the window is made; a file without them keeps the built-in ones.
TEST_F(BookmarkManagerWindow, LanguageSectionsChangeTheCaptionMenusAndPopups) {
  drelm::testing::WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13207\r\n</VerInfo>\r\n<Strings>\r\n</Strings>\r\n"
      "<BookmarkForm>\r\nBookmarkForm=Lesezeichen\r\nListView1=Beschreibung@Rechner@Benutzer@Ordner\r\n"
      "ConnectButton=Verbinden\r\nCloseButton=Schliessen\r\n</BookmarkForm>\r\n"
      "<BookmarkForm.MainMenu>\r\nFolder1=&Ordner\r\nBookmark1=&Lesezeichen\r\nView1=&Ansicht\r\n"
      "AddFolder1=Ordner anlegen\r\n</BookmarkForm.MainMenu>\r\n"
      "<BookmarkForm.ViewStyleMenu>\r\nShowIcons1=Symbole\r\nShowDetails1=Details\r\n"
      "</BookmarkForm.ViewStyleMenu>\r\n"
      "<BookmarkForm.TreePopup>\r\nAddFolderBelow2=Unterordner anlegen\r\n</BookmarkForm.TreePopup>\r\n"
      "<BookmarkForm.BMPopup>\r\nConnect2=Verbinden\r\nDeleteBookmark2=Lesezeichen entfernen\r\n"
      "</BookmarkForm.BMPopup>\r\n");
  language::TResLoader loader;
  loader.Filename = (folder / "language.dat").string();
  loader.RequiredVersion = language::kRequiredLanguageVersion;
  loader.LoadStrings();
  form = std::make_unique<bookmarks::TBookmarkForm>(file, bookmarks::TBookmarkDefaults{}, hooks);
  bookmarks::TranslateBookmarkManager(loader, form->Texts());
  window = std::make_unique<gui::TBookmarkManagerWindow>(*form, nullptr);
  gui::TBookmarkManagerWindow& shown = *window;
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  EXPECT_EQ(shown.windowTitle(), "Lesezeichen");
  EXPECT_EQ(shown.findChild<QMenu*>(names::kFolderMenu)->title(), "&Ordner");
  EXPECT_EQ(shown.findChild<QMenu*>(names::kViewMenu)->title(), "&Ansicht");
  EXPECT_EQ(shown.Action(names::kAddFolderItem)->text(), "Ordner anlegen");
  EXPECT_EQ(shown.Action(names::kShowDetailsItem)->text(), "Details");
  EXPECT_EQ(shown.Action(names::kTreeAddFolderBelowItem)->text(), "Unterordner anlegen");
  EXPECT_EQ(shown.Action(names::kListDeleteBookmarkItem)->text(), "Lesezeichen entfernen");
  EXPECT_EQ(shown.Action(names::kDeleteBookmarkItem)->text(), "Delete Bookmark");
  EXPECT_EQ(shown.findChild<QPushButton*>(names::kCloseButton)->text(), "Schliessen");
  EXPECT_EQ(shown.BookmarkList()->model()->headerData(1, Qt::Horizontal).toString(), "Rechner");
  SelectFolder("Work");
  form->ShowDetails = false;
  shown.Action(names::kShowDetailsItem)->trigger();
  SavePicture(shown, "bookmark-manager-translated");

  // Without the sections, the built-in texts stay.
  drelm::testing::WriteFile(folder / "language.dat",
                            "<VerInfo>\r\nVersion=13207\r\n</VerInfo>\r\n<Strings>\r\n</Strings>\r\n");
  bookmarks::TBookmarkForm plain(file, {}, {});
  EXPECT_THROW(bookmarks::TranslateBookmarkManager(loader, plain.Texts()), language::ELanguageFileError);
  gui::TBookmarkManagerWindow builtIn(plain, nullptr);
  EXPECT_EQ(builtIn.windowTitle(), "Bookmarks");
  EXPECT_EQ(builtIn.findChild<QMenu*>(names::kFolderMenu)->title(), "&Folder");
  EXPECT_EQ(builtIn.Action(names::kTreeAddFolderBelowItem)->text(), "Add Folder Below");
  EXPECT_EQ(builtIn.BookmarkList()->model()->headerData(1, Qt::Horizontal).toString(), "Host");
}

}  // namespace

#pragma once
// The Qt window of the bookmark manager: the folder tree, the bookmarks of
// the selected folder (as large icons or as rows with columns), the menus of
// its commands, the status line and the find dialog. It draws what
// TBookmarkForm holds through two item models and forwards the user's input
// to it; drops on the tree go to the form, which decides what they move. The
// menus and captions come from the form's texts, which the language file may
// have replaced. The form loads the file when the window opens and saves it
// when it closes. GUI thread only.
#include <QDialog>

#include "bookmarks/bookmark_manager_form.h"

class QAction;
class QAbstractItemView;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeView;

namespace drelm::gui {

class TBookmarkFindDialog;
class TBookmarkFolderModel;
class TBookmarkListModel;

class TBookmarkManagerWindow : public QDialog {
 public:
  TBookmarkManagerWindow(bookmarks::TBookmarkForm& form, QWidget* parent);
  ~TBookmarkManagerWindow() override;

  // The window's parts, for the tests.
  QTreeView* FolderTree() const { return folders_; }
  // The list in detail view and in icon view (one of them is shown).
  QTreeView* BookmarkList() const { return details_; }
  QListView* BookmarkIcons() const { return icons_; }
  QAbstractItemView* ShownList() const;
  TBookmarkFolderModel* FolderModel() const { return folderModel_; }
  TBookmarkListModel* ListModel() const { return listModel_; }
  QLabel* StatusLine() const { return status_; }
  // The action of a menu item by its component name (e.g. "AddFolder1").
  QAction* Action(const char* name) const;
  // The popup menus of the folder tree and of the bookmark list.
  QMenu* TreePopup() const { return treePopup_; }
  QMenu* ListPopup() const { return listPopup_; }
  // The find dialog once "Find ..." opened it.
  TBookmarkFindDialog* FindDialog() const { return findDialog_; }

  void done(int result) override;

 private:
  using TCommand = void (TBookmarkManagerWindow::*)();
  void BuildMenus();
  void FillMenu(QMenu* menu, const std::string& owner);
  void BuildViews();
  void WireListView(QAbstractItemView* view);
  void RebuildFolders();
  void RefillList();
  void FollowMasks();
  void ShowDetails(bool details);
  void FolderSelected();
  void RowsSelected();
  void OpenListPopup(QAbstractItemView* view, const QPoint& at);
  void Run(void (bookmarks::TBookmarkForm::*command)());
  void StartPendingEdits();
  void AddFolder();
  void AddFolderBelow();
  void DeleteFolder();
  void AddBookmark();
  void AddURL();
  void DeleteBookmark();
  void RenameBookmark();
  void EditBookmark();
  void SecureBookmark();
  void Connect();
  void Find();
  void FindNext(const QString& text);
  void Import();
  void FindByDescription();
  void FindByHost();
  void ShowIcons();
  void ShowDetailsClicked();

  bookmarks::TBookmarkForm& form_;
  TBookmarkFolderModel* folderModel_ = nullptr;
  TBookmarkListModel* listModel_ = nullptr;
  QTreeView* folders_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QTreeView* details_ = nullptr;
  QListView* icons_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* treePopup_ = nullptr;
  QMenu* listPopup_ = nullptr;
  TBookmarkFindDialog* findDialog_ = nullptr;
  QList<QPair<QAction*, int>> masked_;
  bool filling_ = false;
  bookmarks::TBookmarkFolder* pendingFolderEdit_ = nullptr;
  int pendingRowEdit_ = -1;
};

}  // namespace drelm::gui

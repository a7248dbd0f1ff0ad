#pragma once
// The Qt window of the bookmark manager: the folder tree, the bookmarks of
// the selected folder, the menus of its commands and the status line. It
// draws what TBookmarkForm holds and forwards the user's input to it; the
// form loads the file when the window opens and saves it when it closes.
// GUI thread only.
#include <QDialog>

#include "bookmarks/bookmark_manager_form.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace drelm::gui {

class TBookmarkManagerWindow : public QDialog {
 public:
  TBookmarkManagerWindow(bookmarks::TBookmarkForm& form, QWidget* parent);
  ~TBookmarkManagerWindow() override;

  // The window's parts, for the tests.
  QTreeWidget* FolderTree() const { return folders_; }
  QTreeWidget* BookmarkList() const { return bookmarks_; }
  QLabel* StatusLine() const { return status_; }
  QAction* Action(const QString& text) const;
  // The popup menus of the folder tree and of the bookmark list.
  QMenu* TreePopup() const { return treePopup_; }
  QMenu* ListPopup() const { return listPopup_; }

  void done(int result) override;

 private:
  QAction* AddCommand(QMenu* menu, const QString& text, int mask, void (TBookmarkManagerWindow::*run)(),
                      const QKeySequence& key = {});
  void BuildPopups();
  void RebuildFolders();
  void RefillList();
  void FollowMasks();
  void ShowDetails(bool details);
  void FolderSelected();
  void RowsSelected();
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
  void Import();

  bookmarks::TBookmarkForm& form_;
  QTreeWidget* folders_ = nullptr;
  QTreeWidget* bookmarks_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* showDetails_ = nullptr;
  QMenu* treePopup_ = nullptr;
  QMenu* listPopup_ = nullptr;
  QList<QPair<QAction*, int>> masked_;
  bool filling_ = false;
  bookmarks::TBookmarkFolder* pendingFolderEdit_ = nullptr;
  int pendingRowEdit_ = -1;
};

}  // namespace drelm::gui

#include "gui/bookmark_manager_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "gui/bookmark_import.h"
#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

bookmarks::TBookmarkFolder* FolderOf(const QTreeWidgetItem* item) {
  return item ? static_cast<bookmarks::TBookmarkFolder*>(item->data(0, Qt::UserRole).value<void*>())
              : nullptr;
}

}  // namespace

TBookmarkManagerWindow::TBookmarkManagerWindow(bookmarks::TBookmarkForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setWindowTitle("Bookmarks");
  resize(640, 400);
  auto* layout = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);

  QMenu* folderMenu = menus->addMenu("&Folder");
  AddCommand(folderMenu, "Add Folder", 0, &TBookmarkManagerWindow::AddFolder);
  AddCommand(folderMenu, "Add Folder Below", 0, &TBookmarkManagerWindow::AddFolderBelow);
  AddCommand(folderMenu, "Delete Folder", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::DeleteFolder);
  folderMenu->addSeparator();
  AddCommand(folderMenu, "Import ...", 0, &TBookmarkManagerWindow::Import);
  QMenu* bookmarkMenu = menus->addMenu("&Bookmark");
  AddCommand(bookmarkMenu, "Connect", bookmarks::kNeedsOneBookmark, &TBookmarkManagerWindow::Connect,
             QKeySequence("Ctrl+C"));
  AddCommand(bookmarkMenu, "Add Bookmark", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::AddBookmark);
  AddCommand(bookmarkMenu, "Add URL (Clipboard)", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::AddURL);
  AddCommand(bookmarkMenu, "Edit Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::EditBookmark);
  AddCommand(bookmarkMenu, "Rename Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::RenameBookmark);
  AddCommand(bookmarkMenu, "Secure Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::SecureBookmark);
  AddCommand(bookmarkMenu, "Delete Bookmark", bookmarks::kNeedsBookmarks,
             &TBookmarkManagerWindow::DeleteBookmark);
  bookmarkMenu->addSeparator();
  AddCommand(bookmarkMenu, "Find ...", 0, &TBookmarkManagerWindow::Find, QKeySequence("Ctrl+F"));
  auto* findBy = new QActionGroup(this);
  for (const char* text : {"Find By &Description", "Find By &Host"}) {
    QAction* action = bookmarkMenu->addAction(text);
    action->setCheckable(true);
    findBy->addAction(action);
    const bool byHost = std::string(text) == "Find By &Host";
    action->setChecked(byHost == form_.FindByHost);
    connect(action, &QAction::triggered, this, [this, byHost] { form_.FindByHost = byHost; });
  }
  QMenu* viewMenu = menus->addMenu("&View");
  auto* views = new QActionGroup(this);
  QAction* showIcons = viewMenu->addAction("Show Icons");
  showDetails_ = viewMenu->addAction("Show Details");
  for (QAction* action : {showIcons, showDetails_}) {
    action->setCheckable(true);
    views->addAction(action);
  }
  showIcons->setChecked(true);
  connect(showIcons, &QAction::triggered, this, [this] { ShowDetails(false); });
  connect(showDetails_, &QAction::triggered, this, [this] { ShowDetails(true); });

  auto* split = new QSplitter(this);
  folders_ = new QTreeWidget(split);
  folders_->setObjectName("FolderTree");
  folders_->header()->hide();
  folders_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  bookmarks_ = new QTreeWidget(split);
  bookmarks_->setObjectName("BookmarkList");
  bookmarks_->setRootIsDecorated(false);
  bookmarks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  bookmarks_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  bookmarks_->setHeaderLabels({"Description", "Host", "Username", "Directory"});
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  status_ = new QLabel(this);
  status_->setObjectName("StatusLine");
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* connectButton = buttons->addButton("Connect", QDialogButtonBox::AcceptRole);
  connectButton->setObjectName("ConnectButton");
  QPushButton* closeButton = buttons->addButton(QDialogButtonBox::Close);
  connect(connectButton, &QPushButton::clicked, this, [this] { Connect(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
  layout->addWidget(buttons);

  BuildPopups();

  connect(folders_, &QTreeWidget::itemSelectionChanged, this, [this] { FolderSelected(); });
  connect(bookmarks_, &QTreeWidget::itemSelectionChanged, this, [this] { RowsSelected(); });
  connect(bookmarks_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*) { Connect(); });
  connect(folders_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_) return;
    if (bookmarks::TBookmarkFolder* folder = FolderOf(item)) {
      form_.RenameFolder(*folder, FromQString(item->text(0)));
      filling_ = true;
      item->setText(0, ToQString(folder->Name));
      filling_ = false;
    }
  });
  connect(bookmarks_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (filling_ || column != 0) return;
    form_.RenameBookmark(bookmarks_->indexOfTopLevelItem(item), FromQString(item->text(0)));
    RefillList();
  });
  // The form asks for an edit before the window shows the new item: the
  // edit starts once the lists are rebuilt.
  form_.Hooks().EditFolderName = [this](bookmarks::TBookmarkFolder& folder) { pendingFolderEdit_ = &folder; };
  form_.Hooks().EditCaption = [this](int row) { pendingRowEdit_ = row; };

  form_.Show();
  RebuildFolders();
  ShowDetails(form_.ShowDetails);
}

TBookmarkManagerWindow::~TBookmarkManagerWindow() {
  form_.Hooks().EditFolderName = nullptr;
  form_.Hooks().EditCaption = nullptr;
}

void TBookmarkManagerWindow::done(int result) {
  form_.Close();
  QDialog::done(result);
}

QAction* TBookmarkManagerWindow::AddCommand(QMenu* menu, const QString& text, int mask,
                                            void (TBookmarkManagerWindow::*run)(), const QKeySequence& key) {
  QAction* action = menu->addAction(text);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
  masked_.append({action, mask});
  return action;
}

// The popup menus of the folder tree ("TreePopup") and of the list
// ("BMPopup") with the commands of the menus, and the Delete key of each
// (only while the view itself has the focus: a name being edited there has
// the key for itself).
void TBookmarkManagerWindow::BuildPopups() {
  treePopup_ = new QMenu(this);
  treePopup_->setObjectName("TreePopup");
  AddCommand(treePopup_, "Add Folder", 0, &TBookmarkManagerWindow::AddFolder);
  AddCommand(treePopup_, "Add Folder Below", 0, &TBookmarkManagerWindow::AddFolderBelow);
  AddCommand(treePopup_, "Delete Folder", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::DeleteFolder);
  treePopup_->addSeparator();
  AddCommand(treePopup_, "Import ...", 0, &TBookmarkManagerWindow::Import);
  listPopup_ = new QMenu(this);
  listPopup_->setObjectName("BMPopup");
  AddCommand(listPopup_, "Connect", bookmarks::kNeedsOneBookmark, &TBookmarkManagerWindow::Connect);
  listPopup_->addSeparator();
  AddCommand(listPopup_, "Add Bookmark", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::AddBookmark);
  AddCommand(listPopup_, "Add URL (Clipboard)", bookmarks::kNeedsFolder, &TBookmarkManagerWindow::AddURL);
  AddCommand(listPopup_, "Edit Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::EditBookmark);
  AddCommand(listPopup_, "Rename Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::RenameBookmark);
  AddCommand(listPopup_, "Secure Bookmark", bookmarks::kNeedsOneBookmark,
             &TBookmarkManagerWindow::SecureBookmark);
  AddCommand(listPopup_, "Delete Bookmark", bookmarks::kNeedsBookmarks,
             &TBookmarkManagerWindow::DeleteBookmark);
  for (auto [view, popup] : {std::pair{folders_, treePopup_}, std::pair{bookmarks_, listPopup_}}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, popup](const QPoint& at) {
      FollowMasks();
      popup->popup(view->viewport()->mapToGlobal(at));
    });
  }
  auto* deleteFolder = new QShortcut(QKeySequence::Delete, folders_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteFolder, &QShortcut::activated, this, [this] { DeleteFolder(); });
  auto* deleteRows = new QShortcut(QKeySequence::Delete, bookmarks_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteRows, &QShortcut::activated, this, [this] {
    if (form_.Enabled(bookmarks::kNeedsBookmarks)) DeleteBookmark();
  });
}

QAction* TBookmarkManagerWindow::Action(const QString& text) const {
  for (QAction* action : findChildren<QAction*>())
    if (action->text() == text) return action;
  return nullptr;
}

void TBookmarkManagerWindow::FollowMasks() {
  for (const auto& [action, mask] : masked_)
    if (action) action->setEnabled(form_.Enabled(mask));
  status_->setText(ToQString(form_.StatusLine()));
}

void TBookmarkManagerWindow::RebuildFolders() {
  filling_ = true;
  folders_->clear();
  QTreeWidgetItem* selected = nullptr;
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  std::vector<std::pair<const bookmarks::TBookmarkFolder*, QTreeWidgetItem*>> pending;
  for (const auto& child : form_.Tree().Root().Children) pending.push_back({child.get(), nullptr});
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    auto [folder, parent] = pending.back();
    pending.pop_back();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(folders_);
    item->setText(0, ToQString(folder->Name));
    item->setIcon(0, folderIcon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, Qt::UserRole,
                  QVariant::fromValue(static_cast<void*>(const_cast<bookmarks::TBookmarkFolder*>(folder))));
    if (folder == form_.SelectedFolder()) selected = item;
    for (auto it = folder->Children.rbegin(); it != folder->Children.rend(); ++it)
      pending.push_back({it->get(), item});
  }
  folders_->expandAll();
  if (selected) folders_->setCurrentItem(selected);
  filling_ = false;
  RefillList();
}

void TBookmarkManagerWindow::RefillList() {
  filling_ = true;
  bookmarks_->clear();
  const QIcon plain = style()->standardIcon(QStyle::SP_FileLinkIcon);
  const QIcon secured = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (const bookmarks::TBookmarkRow& row : form_.Rows()) {
    auto* item = new QTreeWidgetItem(bookmarks_);
    item->setText(0, ToQString(row.Caption));
    item->setText(1, ToQString(row.Host));
    item->setText(2, ToQString(row.Username));
    item->setText(3, ToQString(row.Directory));
    item->setIcon(0, row.Image == 2 ? secured : plain);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  for (int row : form_.SelectedRows())
    if (QTreeWidgetItem* item = bookmarks_->topLevelItem(row)) item->setSelected(true);
  filling_ = false;
  FollowMasks();
}

void TBookmarkManagerWindow::ShowDetails(bool details) {
  form_.ShowDetails = details;
  showDetails_->setChecked(details);
  bookmarks_->setHeaderHidden(!details);
  for (int column = 1; column < 4; ++column) bookmarks_->setColumnHidden(column, !details);
  bookmarks_->setIconSize(details ? QSize(16, 16) : QSize(32, 32));
}

void TBookmarkManagerWindow::FolderSelected() {
  if (filling_) return;
  form_.SelectFolder(FolderOf(folders_->currentItem()));
  RefillList();
}

void TBookmarkManagerWindow::RowsSelected() {
  if (filling_) return;
  std::vector<int> rows;
  for (QTreeWidgetItem* item : bookmarks_->selectedItems())
    rows.push_back(bookmarks_->indexOfTopLevelItem(item));
  form_.SelectRows(std::move(rows));
  FollowMasks();
}

void TBookmarkManagerWindow::Run(void (bookmarks::TBookmarkForm::*command)()) {
  (form_.*command)();
  RebuildFolders();
  StartPendingEdits();
}

void TBookmarkManagerWindow::StartPendingEdits() {
  if (pendingFolderEdit_ != nullptr) {
    for (QTreeWidgetItemIterator it(folders_); *it; ++it)
      if (FolderOf(*it) == pendingFolderEdit_) folders_->editItem(*it, 0);
    pendingFolderEdit_ = nullptr;
  }
  if (pendingRowEdit_ >= 0) {
    if (QTreeWidgetItem* item = bookmarks_->topLevelItem(pendingRowEdit_)) bookmarks_->editItem(item, 0);
    pendingRowEdit_ = -1;
  }
}

void TBookmarkManagerWindow::AddFolder() { Run(&bookmarks::TBookmarkForm::AddFolder); }
void TBookmarkManagerWindow::AddFolderBelow() { Run(&bookmarks::TBookmarkForm::AddFolderBelow); }
void TBookmarkManagerWindow::DeleteFolder() { Run(&bookmarks::TBookmarkForm::DeleteFolder); }
void TBookmarkManagerWindow::AddBookmark() { Run(&bookmarks::TBookmarkForm::AddBookmark); }
void TBookmarkManagerWindow::DeleteBookmark() { Run(&bookmarks::TBookmarkForm::DeleteBookmarks); }
void TBookmarkManagerWindow::EditBookmark() { Run(&bookmarks::TBookmarkForm::EditBookmark); }
void TBookmarkManagerWindow::SecureBookmark() { Run(&bookmarks::TBookmarkForm::SecureBookmark); }

void TBookmarkManagerWindow::AddURL() {
  form_.AddURL(FromQString(QApplication::clipboard()->text().left(bookmarks::kClipboardURLMax)));
  RebuildFolders();
  StartPendingEdits();
}

void TBookmarkManagerWindow::RenameBookmark() {
  if (form_.SelectedRows().size() == 1)
    if (QTreeWidgetItem* item = bookmarks_->topLevelItem(form_.SelectedRows()[0]))
      bookmarks_->editItem(item, 0);
}

void TBookmarkManagerWindow::Import() {
  const QString file = QFileDialog::getOpenFileName(this, "Import", {}, "Site lists (*.xml);;All files (*)");
  if (file.isEmpty()) return;
  const TImportResult result = ImportSiteManagerFile(file, form_.Tree());
  if (!result.Ok) QMessageBox::warning(this, "Import", ToQString(result.Error));
  RebuildFolders();
  if (result.Ok) status_->setText(QString("%1 servers imported").arg(result.Servers));
}

void TBookmarkManagerWindow::Connect() {
  if (form_.Connect()) accept();
}

void TBookmarkManagerWindow::Find() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, "Find", "Find:", QLineEdit::Normal, {}, &ok);
  if (!ok) return;
  form_.FindNext(FromQString(text));
  RebuildFolders();
}

}  // namespace drelm::gui

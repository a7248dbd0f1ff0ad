/*
 * Builds the bookmark manager dialog around a TBookmarkForm that holds all the state: menus come
 * from the form's texts, the folder tree and the two list views sit on models over the form, and
 * each command calls the form and then rebuilds the views from it. RebuildFolders resets the
 * folder model, restores the form's selected folder and refills the list, which restores the
 * selected rows and the enabled menu items. The filling_ flag keeps selection signals raised by
 * that rebuild from going back to the form. Edits the form requests through its hooks wait until
 * the rebuild is done.
 */
#include "gui/bookmark_manager_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "bookmarks/bookmark_manager_names.h"
#include "gui/bookmark_find_dialog.h"
#include "gui/bookmark_folder_model.h"
#include "gui/bookmark_images.h"
#include "gui/bookmark_import.h"
#include "gui/bookmark_list_model.h"
#include "gui/form_binder.h"
#include "gui/menu_items.h"

namespace drelm::gui {

namespace names = bookmarks::bookmark_names;

namespace {

// The icon view lays its icons out on a grid wide enough for a short
// description under each.
constexpr QSize kIconGrid{112, 72};

}  // namespace

TBookmarkManagerWindow::TBookmarkManagerWindow(bookmarks::TBookmarkForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  const bookmarks::TBookmarkManagerTexts& texts = form_.Texts();
  setWindowTitle(ToQString(texts.Caption(names::kForm)));
  resize(640, 400);
  auto* layout = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  for (const forms::TElement* item : texts.Children(names::kMainMenu)) {
    QMenu* menu = menus->addMenu(ToQString(item->Caption));
    menu->setObjectName(ToQString(item->Name));
    // The View menu takes its items from the view-style entry of the texts instead of from the
    // View entry itself.
    FillMenu(menu, item->Name == names::kViewMenu ? names::kViewStyleMenu : item->Name);
  }

  // The pictures are made once from the dialog's style; the list model gets its own copy and the
  // folder model only the folder icon.
  const TBookmarkImages images(*style());
  folderModel_ = new TBookmarkFolderModel(form_, images.Folder(), this);
  listModel_ = new TBookmarkListModel(form_, images, this);
  auto* split = new QSplitter(this);
  folders_ = new QTreeView(split);
  listStack_ = new QStackedWidget(split);
  BuildViews();
  // The list stack at index 1 takes the extra width when the splitter grows.
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  status_ = new QLabel(this);
  status_->setObjectName("StatusLine");
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* connectButton =
      buttons->addButton(ToQString(texts.Caption(names::kConnectButton)), QDialogButtonBox::AcceptRole);
  connectButton->setObjectName(names::kConnectButton);
  QPushButton* closeButton =
      buttons->addButton(ToQString(texts.Caption(names::kCloseButton)), QDialogButtonBox::RejectRole);
  closeButton->setObjectName(names::kCloseButton);
  connect(connectButton, &QPushButton::clicked, this, [this] { Connect(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
  layout->addWidget(buttons);

  // BuildMenus wires the tree's popup and Delete key, so it runs after BuildViews has created
  // folders_.
  BuildMenus();

  // The form asks for an edit before the window shows the new item: the
  // edit starts once the views are rebuilt.
  form_.Hooks().EditFolderName = [this](bookmarks::TBookmarkFolder& folder) { pendingFolderEdit_ = &folder; };
  // A row of -1 means no edit is pending, as StartPendingEdits checks.
  form_.Hooks().EditCaption = [this](int row) { pendingRowEdit_ = row; };

  // The form is shown before the first rebuild, which reads its selected folder and rows.
  form_.Show();
  RebuildFolders();
  // The find mode and the view style are restored from the form's flags.
  Action(names::kFindByHostItem)->setChecked(form_.FindByHost);
  Action(names::kFindByDescriptionItem)->setChecked(!form_.FindByHost);
  ShowDetails(form_.ShowDetails);
}

// The hooks capture this; clearing them keeps the form from calling into a destroyed window.
TBookmarkManagerWindow::~TBookmarkManagerWindow() {
  form_.Hooks().EditFolderName = nullptr;
  form_.Hooks().EditCaption = nullptr;
}

// Accept, reject and Escape all end here, so the find dialog and the form are closed on each of
// them.
void TBookmarkManagerWindow::done(int result) {
  if (findDialog_) findDialog_->close();
  form_.Close();
  QDialog::done(result);
}

// The details tree or the icon list, by the form's flag; both share one model and one selection.
QAbstractItemView* TBookmarkManagerWindow::ShownList() const {
  return form_.ShowDetails ? static_cast<QAbstractItemView*>(details_) : icons_;
}

// Actions are found by object name anywhere below the window; null when the texts declare no such
// item.
QAction* TBookmarkManagerWindow::Action(const char* name) const { return findChild<QAction*>(name); }

// The items `owner` holds in the window's texts, each action tied to its
// command and its mask; the radio items of one menu form one group.
void TBookmarkManagerWindow::FillMenu(QMenu* menu, const std::string& owner) {
  // Main menu and popup item names map to the same command; an item not in this map gets no
  // handler but is still masked.
  static const QMap<QString, TCommand> commands = {
      {names::kAddFolderItem, &TBookmarkManagerWindow::AddFolder},
      {names::kTreeAddFolderItem, &TBookmarkManagerWindow::AddFolder},
      {names::kAddFolderBelowItem, &TBookmarkManagerWindow::AddFolderBelow},
      {names::kTreeAddFolderBelowItem, &TBookmarkManagerWindow::AddFolderBelow},
      {names::kDeleteFolderItem, &TBookmarkManagerWindow::DeleteFolder},
      {names::kTreeDeleteFolderItem, &TBookmarkManagerWindow::DeleteFolder},
      {names::kImportItem, &TBookmarkManagerWindow::Import},
      {names::kTreeImportItem, &TBookmarkManagerWindow::Import},
      {names::kConnectItem, &TBookmarkManagerWindow::Connect},
      {names::kListConnectItem, &TBookmarkManagerWindow::Connect},
      {names::kAddBookmarkItem, &TBookmarkManagerWindow::AddBookmark},
      {names::kListAddBookmarkItem, &TBookmarkManagerWindow::AddBookmark},
      {names::kAddURLItem, &TBookmarkManagerWindow::AddURL},
      {names::kListAddURLItem, &TBookmarkManagerWindow::AddURL},
      {names::kEditBookmarkItem, &TBookmarkManagerWindow::EditBookmark},
      {names::kListEditBookmarkItem, &TBookmarkManagerWindow::EditBookmark},
      {names::kRenameBookmarkItem, &TBookmarkManagerWindow::RenameBookmark},
      {names::kListRenameBookmarkItem, &TBookmarkManagerWindow::RenameBookmark},
      {names::kSecureBookmarkItem, &TBookmarkManagerWindow::SecureBookmark},
      {names::kListSecureBookmarkItem, &TBookmarkManagerWindow::SecureBookmark},
      {names::kDeleteBookmarkItem, &TBookmarkManagerWindow::DeleteBookmark},
      {names::kListDeleteBookmarkItem, &TBookmarkManagerWindow::DeleteBookmark},
      {names::kFindItem, &TBookmarkManagerWindow::Find},
      {names::kFindByDescriptionItem, &TBookmarkManagerWindow::FindByDescription},
      {names::kFindByHostItem, &TBookmarkManagerWindow::FindByHost},
      {names::kShowIconsItem, &TBookmarkManagerWindow::ShowIcons},
      {names::kShowDetailsItem, &TBookmarkManagerWindow::ShowDetailsClicked},
  };
  // The actions are then found as direct children of the menu by item name; items without one, and
  // separators, are skipped.
  AddMenuItems(form_.Texts(), menu, owner);
  QActionGroup* radios = nullptr;
  for (const forms::TElement* item : form_.Texts().Children(owner)) {
    QAction* action = menu->findChild<QAction*>(ToQString(item->Name), Qt::FindDirectChildrenOnly);
    if (action == nullptr || action->isSeparator()) continue;
    if (item->Toggle) {
      // The toggle items of one menu share a single exclusive group, created for the first of
      // them.
      if (radios == nullptr) radios = new QActionGroup(menu);
      radios->addAction(action);
    }
    if (const auto command = commands.find(action->objectName()); command != commands.end()) {
      const TCommand run = command.value();
      connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    // Each action is kept with its item's Tag, which FollowMasks passes to form_.Enabled to decide
    // whether the action is enabled.
    masked_.append({action, item->Tag});
  }
}

// The popup menus of the folder tree and of the list, and the Delete key of
// each view (only while the view itself has the focus: a name being edited
// there has the key for itself).
void TBookmarkManagerWindow::BuildMenus() {
  treePopup_ = new QMenu(this);
  treePopup_->setObjectName(names::kTreePopup);
  FillMenu(treePopup_, names::kTreePopup);
  listPopup_ = new QMenu(this);
  listPopup_->setObjectName(names::kListPopup);
  FillMenu(listPopup_, names::kListPopup);

  folders_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Masks are applied just before the popup opens, so its items match the current selection.
  connect(folders_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    FollowMasks();
    treePopup_->popup(folders_->viewport()->mapToGlobal(at));
  });
  auto* deleteFolder = new QShortcut(QKeySequence::Delete, folders_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteFolder, &QShortcut::activated, this, [this] { DeleteFolder(); });
}

void TBookmarkManagerWindow::BuildViews() {
  folders_->setObjectName(names::kFolderTree);
  folders_->setModel(folderModel_);
  folders_->header()->hide();
  folders_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Folder names are edited only through the edit key or StartPendingEdits, not by clicks.
  folders_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  folders_->setDragDropMode(QAbstractItemView::DragDrop);
  folders_->setDefaultDropAction(Qt::MoveAction);
  folders_->setDropIndicatorShown(true);
  connect(folders_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { FolderSelected(); });
  // After a drop, both the tree and the list are rebuilt from the form.
  folderModel_->Dropped = [this] { RebuildFolders(); };

  details_ = new QTreeView(listStack_);
  details_->setObjectName(names::kBookmarkList);
  details_->setRootIsDecorated(false);
  details_->setUniformRowHeights(true);
  details_->setAllColumnsShowFocus(true);
  details_->setIconSize(kSmallBookmarkImage);
  // A folder holds few bookmarks: the columns fit their texts.
  details_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  details_->header()->setStretchLastSection(true);
  icons_ = new QListView(listStack_);
  icons_->setObjectName("BookmarkIcons");
  icons_->setViewMode(QListView::IconMode);
  // Static movement keeps the icons in grid order; pulling one only starts a drag toward the tree.
  icons_->setMovement(QListView::Static);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWordWrap(true);
  icons_->setIconSize(kLargeBookmarkImage);
  icons_->setGridSize(kIconGrid);
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
    view->setModel(listModel_);
    WireListView(view);
    listStack_->addWidget(view);
  }
  // Both views show one selection.
  QItemSelectionModel* own = icons_->selectionModel();
  // The icon view takes the detail view's selection model, so both views show one selection; its
  // own model is deleted because the view does not delete a replaced one.
  icons_->setSelectionModel(details_->selectionModel());
  delete own;
  // Only this selection model is watched, since it now serves both views.
  connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RowsSelected(); });
}

void TBookmarkManagerWindow::WireListView(QAbstractItemView* view) {
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::EditKeyPressed);
  // The lists only start drags; drops are taken by the folder tree.
  view->setDragDropMode(QAbstractItemView::DragOnly);
  view->setDefaultDropAction(Qt::MoveAction);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this, view](const QPoint& at) { OpenListPopup(view, at); });
  // A double click connects only on a row under the mouse.
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) Connect();
  });
  auto* deleteRows = new QShortcut(QKeySequence::Delete, view, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteRows, &QShortcut::activated, this, [this] {
    // A shortcut is not covered by FollowMasks, so the form's mask is checked here before
    // deleting.
    if (form_.Enabled(bookmarks::kNeedsBookmarks)) DeleteBookmark();
  });
}

// "Add URL (Clipboard)" is offered only for a clipboard that begins with
// an FTP URL (besides what the selection allows).
void TBookmarkManagerWindow::OpenListPopup(QAbstractItemView* view, const QPoint& at) {
  FollowMasks();
  // Only the first kClipboardURLMax characters are read, here as in AddURL.
  const QString clipboard = QApplication::clipboard()->text().left(bookmarks::kClipboardURLMax);
  // FollowMasks has just enabled items by the selection; the clipboard check can only disable them
  // further.
  if (!bookmarks::TBookmarkForm::ClipboardHoldsFtpURL(FromQString(clipboard))) {
    for (const char* name : {names::kAddURLItem, names::kListAddURLItem})
      if (QAction* action = Action(name)) action->setEnabled(false);
  }
  listPopup_->popup(view->viewport()->mapToGlobal(at));
}

void TBookmarkManagerWindow::FollowMasks() {
  for (const auto& [action, mask] : masked_)
    if (action) action->setEnabled(form_.Enabled(mask));
  // The status line is refreshed with every masking pass.
  status_->setText(ToQString(form_.StatusLine()));
}

void TBookmarkManagerWindow::RebuildFolders() {
  // filling_ stays set while the model is reset and the selection restored, so FolderSelected
  // ignores the signals this raises.
  filling_ = true;
  folderModel_->Reset();
  // The whole tree is expanded after each reset, so no folder stays collapsed.
  folders_->expandAll();
  const QModelIndex selected = folderModel_->IndexOf(form_.SelectedFolder());
  if (selected.isValid()) {
    folders_->setCurrentIndex(selected);
    folders_->scrollTo(selected);
  }
  filling_ = false;
  // RefillList sets filling_ again for its own work after it is cleared here.
  RefillList();
}

void TBookmarkManagerWindow::RefillList() {
  filling_ = true;
  listModel_->Reset();
  QItemSelection selection;
  // Each selected row is selected across all four columns, so it shows fully selected in the
  // details view.
  for (int row : form_.SelectedRows()) selection.select(listModel_->index(row, 0), listModel_->index(row, 3));
  QItemSelectionModel* rows = details_->selectionModel();
  rows->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!form_.SelectedRows().empty()) {
    const QModelIndex first = listModel_->index(form_.SelectedRows().front(), 0);
    // NoUpdate moves the current index without disturbing the selection just made.
    rows->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    ShownList()->scrollTo(first);
  }
  filling_ = false;
  FollowMasks();
}

void TBookmarkManagerWindow::ShowDetails(bool details) {
  // The choice is stored in the form, which ShownList reads.
  form_.ShowDetails = details;
  Action(names::kShowDetailsItem)->setChecked(details);
  Action(names::kShowIconsItem)->setChecked(!details);
  listStack_->setCurrentWidget(ShownList());
}

void TBookmarkManagerWindow::FolderSelected() {
  if (filling_) return;
  // Single selection leaves at most one row; none selects no folder in the form.
  const QModelIndexList selected = folders_->selectionModel()->selectedRows();
  form_.SelectFolder(selected.isEmpty() ? nullptr : TBookmarkFolderModel::Folder(selected.front()));
  RefillList();
}

void TBookmarkManagerWindow::RowsSelected() {
  if (filling_) return;
  std::vector<int> rows;
  // With whole-row selection, each selected row appears here once.
  for (const QModelIndex& index : details_->selectionModel()->selectedRows()) rows.push_back(index.row());
  form_.SelectRows(std::move(rows));
  FollowMasks();
}

// Each form command takes this path: the form changes its state, the views are rebuilt from it,
// then any edit the form asked for during the command starts.
void TBookmarkManagerWindow::Run(void (bookmarks::TBookmarkForm::*command)()) {
  (form_.*command)();
  RebuildFolders();
  StartPendingEdits();
}

void TBookmarkManagerWindow::StartPendingEdits() {
  // An edit for a folder no longer in the tree is dropped; the pending value is cleared either
  // way.
  if (pendingFolderEdit_ != nullptr) {
    const QModelIndex folder = folderModel_->IndexOf(pendingFolderEdit_);
    if (folder.isValid()) folders_->edit(folder);
    pendingFolderEdit_ = nullptr;
  }
  if (pendingRowEdit_ >= 0) {
    const QModelIndex row = listModel_->index(pendingRowEdit_, 0);
    // The edit opens in whichever list view is shown.
    if (row.isValid()) ShownList()->edit(row);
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
  // The same rebuild and pending-edit steps as Run, with the clipboard text handed to the form.
  form_.AddURL(FromQString(QApplication::clipboard()->text().left(bookmarks::kClipboardURLMax)));
  RebuildFolders();
  StartPendingEdits();
}

void TBookmarkManagerWindow::RenameBookmark() {
  // Renaming needs exactly one selected row and no rebuild: the list model's setData hands the new
  // text to the form.
  if (form_.SelectedRows().size() == 1) ShownList()->edit(listModel_->index(form_.SelectedRows()[0], 0));
}

void TBookmarkManagerWindow::Import() {
  const QString file = QFileDialog::getOpenFileName(this, "Import", {}, "Site lists (*.xml);;All files (*)");
  if (file.isEmpty()) return;
  // Imported folders go straight into the form's tree; the rebuild below runs even on failure,
  // when the tree is unchanged.
  const TImportResult result = ImportSiteManagerFile(file, form_.Tree());
  if (!result.Ok) QMessageBox::warning(this, "Import", ToQString(result.Error));
  RebuildFolders();
  // The count shown is of servers added; refused ones are not reported.
  if (result.Ok) status_->setText(QString("%1 servers imported").arg(result.Servers));
}

void TBookmarkManagerWindow::Connect() {
  // The dialog closes only when the form's Connect succeeds.
  if (form_.Connect()) accept();
}

void TBookmarkManagerWindow::Find() {
  // The find dialog is created once and kept; later calls only show it and focus its text field.
  if (findDialog_ == nullptr) {
    findDialog_ = new TBookmarkFindDialog(this);
    findDialog_->FindNext = [this](const QString& text) { FindNext(text); };
  }
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
  findDialog_->TextField()->setFocus();
}

// The dialog stays open while there are matches; at the end of the tree
// (or with no folder to start in) it closes.
void TBookmarkManagerWindow::FindNext(const QString& text) {
  // The rebuild shows the match the form selected in both the tree and the list.
  const bool found = form_.FindNext(FromQString(text));
  RebuildFolders();
  if (!found && findDialog_) findDialog_->close();
}

// These only set the form's flag; the checked marks were set from it in the constructor.
void TBookmarkManagerWindow::FindByDescription() { form_.FindByHost = false; }
void TBookmarkManagerWindow::FindByHost() { form_.FindByHost = true; }
void TBookmarkManagerWindow::ShowIcons() { ShowDetails(false); }
void TBookmarkManagerWindow::ShowDetailsClicked() { ShowDetails(true); }

}  // namespace drelm::gui

/*
 * Exposes the form's folder tree to Qt views without copying it: each index stores a raw pointer
 * to its folder, and a folder's row is found by searching its parent's Children. ParentOf maps the
 * invalid index to the tree root, so index, rowCount and parent all walk the same structure.
 * Renames and drops go through the form, and a drop that moved something resets the model before
 * Dropped is called. Because indexes hold raw pointers, the model must be reset whenever the form
 * changes the tree.
 */
#include "gui/bookmark_folder_model.h"

#include <QMimeData>
#include <algorithm>

#include "gui/bookmark_drag.h"
#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

// A folder's position among its parent's children, found by pointer identity; -1 for the root (no
// parent) or for a folder its parent does not list.
int RowOf(const bookmarks::TBookmarkFolder& folder) {
  if (folder.Parent == nullptr) return -1;
  const auto& siblings = folder.Parent->Children;
  auto at =
      std::find_if(siblings.begin(), siblings.end(), [&folder](const auto& f) { return f.get() == &folder; });
  return at == siblings.end() ? -1 : static_cast<int>(at - siblings.begin());
}

}  // namespace

TBookmarkFolderModel::TBookmarkFolderModel(bookmarks::TBookmarkForm& form, QIcon folderImage, QObject* parent)
    : QAbstractItemModel(parent), form_(form), folderImage_(std::move(folderImage)) {}

void TBookmarkFolderModel::Reset() {
  beginResetModel();
  endResetModel();
}

bookmarks::TBookmarkFolder* TBookmarkFolderModel::Folder(const QModelIndex& index) {
  return index.isValid() ? static_cast<bookmarks::TBookmarkFolder*>(index.internalPointer()) : nullptr;
}

QModelIndex TBookmarkFolderModel::IndexOf(const bookmarks::TBookmarkFolder* folder) const {
  // The root is never shown, so both it and null map to the invalid index, which Qt reads as the
  // top level.
  if (folder == nullptr || form_.Tree().IsRoot(folder)) return {};
  const int row = RowOf(*folder);
  if (row < 0) return {};
  return createIndex(row, 0, const_cast<bookmarks::TBookmarkFolder*>(folder));
}

const bookmarks::TBookmarkFolder& TBookmarkFolderModel::ParentOf(const QModelIndex& index) const {
  const bookmarks::TBookmarkFolder* folder = Folder(index);
  return folder ? *folder : form_.Tree().Root();
}

QModelIndex TBookmarkFolderModel::index(int row, int column, const QModelIndex& parent) const {
  const bookmarks::TBookmarkFolder& owner = ParentOf(parent);
  // Only column 0 exists; rows out of range give an invalid index instead of reaching into
  // Children.
  if (column != 0 || row < 0 || row >= static_cast<int>(owner.Children.size())) return {};
  return createIndex(row, 0, owner.Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TBookmarkFolderModel::parent(const QModelIndex& child) const {
  const bookmarks::TBookmarkFolder* folder = Folder(child);
  // A top-level folder's parent is the root, which IndexOf turns into the invalid index Qt expects
  // for a top-level row.
  return folder ? IndexOf(folder->Parent) : QModelIndex();
}

int TBookmarkFolderModel::rowCount(const QModelIndex& parent) const {
  // Items in any column other than 0 have no children.
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(ParentOf(parent).Children.size());
}

int TBookmarkFolderModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TBookmarkFolderModel::data(const QModelIndex& index, int role) const {
  const bookmarks::TBookmarkFolder* folder = Folder(index);
  if (folder == nullptr) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ToQString(folder->Name);
  if (role == Qt::DecorationRole) return folderImage_;
  return {};
}

Qt::ItemFlags TBookmarkFolderModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
         Qt::ItemIsDropEnabled;
}

bool TBookmarkFolderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  bookmarks::TBookmarkFolder* folder = Folder(index);
  if (folder == nullptr || role != Qt::EditRole) return false;
  // The form applies its own rule to the new name, so dataChanged makes the view reread what was
  // actually stored.
  form_.RenameFolder(*folder, FromQString(value.toString()));
  emit dataChanged(index, index);
  return true;
}

QStringList TBookmarkFolderModel::mimeTypes() const { return {kBookmarkDragMimeType}; }

QMimeData* TBookmarkFolderModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  // Only the form learns what is being dragged: it notes its selection here, and the mime data
  // carries just the kind and the process.
  form_.StartDrag();
  return MakeBookmarkDragData(bookmarks::TBookmarkDrag::Folder);
}

// A drop on a folder goes into it; a drop between folders goes into the
// folder that holds the gap (none at the top level).
bool TBookmarkFolderModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                           const QModelIndex& parent) const {
  return data != nullptr && BookmarkDragKind(*data) && form_.CanDropOn(Folder(parent));
}

bool TBookmarkFolderModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const bool moved = form_.Drop(*BookmarkDragKind(*data), *Folder(parent));
  if (!moved) return false;
  // The tree may have changed shape, leaving index pointers stale, so the reset comes before
  // Dropped lets the window rebuild its selection.
  Reset();
  if (Dropped) Dropped();
  return true;
}

}  // namespace drelm::gui

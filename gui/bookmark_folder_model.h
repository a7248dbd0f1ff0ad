#pragma once
// The folder tree of the bookmark manager as a Qt item model over the
// manager's tree: an index points at its folder, so nothing is copied. The
// tree changes only through the manager's logic; the window resets the
// model after each change. Names are edited in place through the logic
// (an empty name becomes "Default"). Folders can be dragged, and a drag of
// a folder or of list rows can be dropped on a folder: the logic decides
// what the drop does. GUI thread only.
#include <QAbstractItemModel>
#include <QIcon>
#include <functional>

#include "bookmarks/bookmark_manager_form.h"

namespace drelm::gui {

class TBookmarkFolderModel : public QAbstractItemModel {
 public:
  TBookmarkFolderModel(bookmarks::TBookmarkForm& form, QIcon folderImage, QObject* parent = nullptr);

  // The tree changed in the logic: the views forget their rows.
  void Reset();
  // The folder of an index (null for the invisible root), and back.
  static bookmarks::TBookmarkFolder* Folder(const QModelIndex& index);
  QModelIndex IndexOf(const bookmarks::TBookmarkFolder* folder) const;
  // After a drop changed the tree or a list (the model is already reset).
  std::function<void()> Dropped;

  // ---- QAbstractItemModel ------------------------------------------------------
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

 private:
  const bookmarks::TBookmarkFolder& ParentOf(const QModelIndex& index) const;

  bookmarks::TBookmarkForm& form_;
  QIcon folderImage_;
};

}  // namespace drelm::gui

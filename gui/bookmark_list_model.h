#pragma once
// The bookmarks of the manager's selected folder as a Qt item model: the
// rows the logic gives (description, host, user name, folder, picture), the
// column titles of the window's texts. The icon view and the detail view
// draw the same model. Descriptions are edited in place through the logic;
// selected rows can be dragged onto a folder of the tree. GUI thread only.
#include <QAbstractTableModel>
#include <vector>

#include "bookmarks/bookmark_manager_form.h"
#include "gui/bookmark_images.h"

namespace drelm::gui {

class TBookmarkListModel : public QAbstractTableModel {
 public:
  TBookmarkListModel(bookmarks::TBookmarkForm& form, TBookmarkImages images, QObject* parent = nullptr);

  // The selected folder or its list changed in the logic.
  void Reset();

  // ---- QAbstractTableModel -----------------------------------------------------
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

 private:
  bookmarks::TBookmarkForm& form_;
  TBookmarkImages images_;
  std::vector<bookmarks::TBookmarkRow> rows_;
};

}  // namespace drelm::gui

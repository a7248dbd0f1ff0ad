/*
 * Presents the form's rows for the selected folder as a four-column table. Reset copies
 * form_.Rows() into rows_, so views read a snapshot, and the model must be reset after the form
 * changes the list. Column titles come from the window's texts, only the description column is
 * editable, and a drag carries just its kind while the form notes what is dragged.
 */
#include "gui/bookmark_list_model.h"

#include <utility>

#include "bookmarks/bookmark_manager_names.h"
#include "gui/bookmark_drag.h"
#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

constexpr int kColumns = 4;

}  // namespace

TBookmarkListModel::TBookmarkListModel(bookmarks::TBookmarkForm& form, TBookmarkImages images,
                                       QObject* parent)
    : QAbstractTableModel(parent), form_(form), images_(std::move(images)) {}

void TBookmarkListModel::Reset() {
  beginResetModel();
  rows_ = form_.Rows();
  endResetModel();
}

int TBookmarkListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TBookmarkListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TBookmarkListModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the snapshot, not against the form.
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const bookmarks::TBookmarkRow& row = rows_[static_cast<std::size_t>(index.row())];
  // EditRole is answered only for column 0, the single editable column, so the editor opens on the
  // description.
  if (role == Qt::DisplayRole || (role == Qt::EditRole && index.column() == 0)) {
    switch (index.column()) {
      case 0:
        return ToQString(row.Caption);
      case 1:
        return ToQString(row.Host);
      case 2:
        return ToQString(row.Username);
      case 3:
        return ToQString(row.Directory);
      default:
        return {};
    }
  }
  // The row's image index chooses the plain or the secured picture; the view draws whichever size
  // its icon size asks for.
  if (role == Qt::DecorationRole && index.column() == 0) return images_.Bookmark(row.Image);
  return {};
}

QVariant TBookmarkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const std::vector<std::string>& titles =
      form_.Texts().Element(bookmarks::bookmark_names::kBookmarkList).Items;
  if (section < 0 || section >= static_cast<int>(titles.size())) return {};
  return ToQString(titles[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags TBookmarkListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TBookmarkListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::EditRole) return false;
  // After the rename the form's rows are read again: if their count changed, the whole snapshot is
  // reset; otherwise only this row is copied over and reported.
  form_.RenameBookmark(index.row(), FromQString(value.toString()));
  const std::vector<bookmarks::TBookmarkRow> rows = form_.Rows();
  if (rows.size() != rows_.size()) {
    Reset();
    return true;
  }
  rows_[static_cast<std::size_t>(index.row())] = rows[static_cast<std::size_t>(index.row())];
  emit dataChanged(index, index);
  return true;
}

QStringList TBookmarkListModel::mimeTypes() const { return {kBookmarkDragMimeType}; }

QMimeData* TBookmarkListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  // As in the folder tree, the form notes its current selection as what is being dragged.
  form_.StartDrag();
  return MakeBookmarkDragData(bookmarks::TBookmarkDrag::Bookmarks);
}

}  // namespace drelm::gui

/*
 * Implements the adapter. The constructor registers it as the listener and reads the logic's row
 * count once; after that, rows_ changes only through the Rows* notifications. Each notification is
 * wrapped in Qt's begin/end pair with changing_ set, so the view can tell Qt's own selection
 * updates from the user's. Texts, icons and alignments are read from the logic model per role on
 * every query. Editing goes through the CanEdit and Edited callbacks, and header titles are kept
 * in titles_.
 */
#include "gui/list_model_adapter.h"

#include <algorithm>

#include "gui/file_images.h"
#include "gui/form_binder.h"
#include "gui/list_drag.h"

namespace drelm::gui {

namespace {
// Qt's views read an alignment as a plain number.
const int kRightAligned = static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
}  // namespace

TListModelAdapter::TListModelAdapter(client::TListModel* model, const std::vector<std::string>& titles,
                                     const TFileImages* images, QObject* parent)
    : QAbstractTableModel(parent), model_(model), images_(images) {
  for (const std::string& title : titles) titles_.push_back(ToQString(title));
  if (model_ != nullptr) {
    // A negative count from the logic is taken as zero.
    rows_ = std::max(0, model_->RowCount());
    model_->SetListener(this);
  }
}

TListModelAdapter::~TListModelAdapter() {
  // The adapter unregisters only while it is still the listener, so it never detaches one that
  // replaced it.
  if (model_ != nullptr && model_->Listener() == this) model_->SetListener(nullptr);
}

int TListModelAdapter::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TListModelAdapter::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // With no model, there is one column per title.
  return model_ != nullptr ? std::max(0, model_->ColumnCount()) : static_cast<int>(titles_.size());
}

QVariant TListModelAdapter::data(const QModelIndex& index, int role) const {
  // Rows beyond what Qt has been told of are not asked of the logic.
  if (model_ == nullptr || !index.isValid() || index.row() >= rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ToQString(model_->Text(index.row(), index.column()));
    case Qt::DecorationRole:
      if (index.column() != 0 || images_ == nullptr) return {};
      // A negative icon number means the row has no icon.
      if (const int icon = model_->Icon(index.row()); icon >= 0) return images_->Image(icon);
      return {};
    case Qt::TextAlignmentRole:
      if (model_->RightAligned(index.column())) return kRightAligned;
      return {};
    default:
      return {};
  }
}

QVariant TListModelAdapter::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0) return {};
  if (role == Qt::DisplayRole)
    return static_cast<std::size_t>(section) < titles_.size() ? titles_[static_cast<std::size_t>(section)]
                                                              : QString();
  if (role == Qt::TextAlignmentRole && model_ != nullptr && model_->RightAligned(section))
    return kRightAligned;
  return {};
}

bool TListModelAdapter::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                      int role) {
  if (orientation != Qt::Horizontal || section < 0 || (role != Qt::EditRole && role != Qt::DisplayRole))
    return false;
  const auto at = static_cast<std::size_t>(section);
  // A section past the known titles grows the vector with empty titles: with 3 titles, section 5
  // makes it 6 long.
  if (at >= titles_.size()) titles_.resize(at + 1);
  titles_[at] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags TListModelAdapter::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                        Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
  // Only column 0 can be editable, and only for a row that CanEdit allows.
  if (index.column() == 0 && CanEdit && CanEdit(index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TListModelAdapter::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !Edited) return false;
  // Edited returns false when the logic refuses the text.
  const bool taken = Edited(index.row(), value.toString().toStdString());
  // Either way the row shows the logic's caption again.
  if (index.row() < rows_) emit dataChanged(index, index);
  return taken;
}

QStringList TListModelAdapter::mimeTypes() const { return {QString::fromLatin1(kListRowsMimeType)}; }

void TListModelAdapter::RowsReset() {
  changing_ = true;
  beginResetModel();
  rows_ = model_ != nullptr ? std::max(0, model_->RowCount()) : 0;
  endResetModel();
  changing_ = false;
}

void TListModelAdapter::RowsInserted(int first, int count) {
  if (count <= 0) return;
  // An out-of-range start is clamped: with 5 rows, first 9 becomes 5, an append.
  first = std::clamp(first, 0, rows_);
  changing_ = true;
  beginInsertRows(QModelIndex(), first, first + count - 1);
  rows_ += count;
  endInsertRows();
  changing_ = false;
}

void TListModelAdapter::RowsRemoved(int first, int count) {
  if (first < 0 || first >= rows_ || count <= 0) return;
  // The range is cut at the last known row: with 10 rows, first 8 and count 5 remove rows 8 and 9
  // only.
  const int last = std::min(rows_ - 1, first + count - 1);
  changing_ = true;
  beginRemoveRows(QModelIndex(), first, last);
  rows_ -= last - first + 1;
  endRemoveRows();
  changing_ = false;
}

void TListModelAdapter::RowsChanged(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  // An empty range, or a list with no columns, emits nothing.
  if (first > last || columnCount() == 0) return;
  emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void TListModelAdapter::SelectionChanged() {
  // The view hooks this to copy the logic's selection into Qt.
  if (OnSelectionChanged) OnSelectionChanged();
}

}  // namespace drelm::gui

/*
 * A QTreeView that shows one report list through a TListModelAdapter and passes user input to
 * TListInput under the list's name. Selection flows both ways. ReportSelection pushes Qt's
 * selection into the logic model and raises SelectionChange only on a real difference.
 * ShowModelSelection copies the logic's selection into Qt, and showing_ keeps that copy from
 * echoing back. A drag carries only the list's name. Accepts judges the data once when the drag
 * enters, Takes judges each move and the drop, and for a reorderable list a timer scrolls it
 * during the drag.
 */
#include "gui/list_view.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "client/list_model.h"
#include "gui/list_drag.h"
#include "gui/list_model_adapter.h"

namespace drelm::gui {

namespace {

// A drag of the queue's rows near its top or bottom edge scrolls it by a
// step every interval.
constexpr int kReorderScrollMargin = 32;
// The step is in pixels and the interval in milliseconds: 24 pixels every 100 ms.
constexpr int kReorderScrollStep = 24;
constexpr int kReorderScrollInterval = 100;

struct TKeyMap {
  int Key;
  client::TListKey ListKey;
};
// Keys not in this table are never reported to the logic.
constexpr TKeyMap kKeys[] = {
    {Qt::Key_Backspace, client::TListKey::Backspace},
    {Qt::Key_Return, client::TListKey::Enter},
    {Qt::Key_Enter, client::TListKey::Enter},
    {Qt::Key_PageUp, client::TListKey::PageUp},
    {Qt::Key_PageDown, client::TListKey::PageDown},
    {Qt::Key_End, client::TListKey::End},
    {Qt::Key_Home, client::TListKey::Home},
    {Qt::Key_Up, client::TListKey::Up},
    {Qt::Key_Down, client::TListKey::Down},
    {Qt::Key_Delete, client::TListKey::Delete},
    {Qt::Key_F2, client::TListKey::F2},
    {Qt::Key_F5, client::TListKey::F5},
};

}  // namespace

TListView::TListView(std::string name, client::TListModel* model, const std::vector<std::string>& titles,
                     const TFileImages* images, TListInput input, const TListViewOptions& options,
                     QWidget* parent)
    : QTreeView(parent),
      name_(std::move(name)),
      adapter_(new TListModelAdapter(model, titles, images, this)),
      input_(std::move(input)),
      options_(options) {
  setObjectName(QString::fromStdString(name_));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(options_.MultiSelect ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
  // Editing is off unless the DragAndDrop case at the end of the constructor turns it on.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(adapter_);
  header()->setStretchLastSection(true);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
  // Either option enables dragging. ReorderRows makes it an internal move with a drop indicator,
  // and DragAndDrop makes it a copy between lists.
  const bool drags = options_.DragAndDrop || options_.ReorderRows;
  setDragEnabled(drags);
  setAcceptDrops(drags);
  setDropIndicatorShown(options_.ReorderRows);
  if (drags)
    setDragDropMode(options_.ReorderRows ? QAbstractItemView::InternalMove : QAbstractItemView::DragDrop);
  if (options_.ReorderRows) {
    setAutoScroll(false);  // the scroll timer below does it, pixel by pixel
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setObjectName("ScrollTimer");
    scrollTimer_->setInterval(kReorderScrollInterval);
    connect(scrollTimer_, &QTimer::timeout, this,
            [this] { verticalScrollBar()->setValue(verticalScrollBar()->value() + scrollStep_); });
  }

  // Both the selection and the current-row signals go to ReportSelection, which filters out the
  // duplicates.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ReportSelection(); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ReportSelection(); });
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (input_.ColumnClick) input_.ColumnClick(name_, column);
  });
  adapter_->OnSelectionChanged = [this] { ShowModelSelection(); };
  // The adapter gets the edit callbacks only when both are given; otherwise no row is editable.
  if (input_.CanEdit && input_.Edited) {
    adapter_->CanEdit = [this](int row) { return input_.CanEdit(name_, row); };
    adapter_->Edited = [this](int row, const std::string& text) { return input_.Edited(name_, row, text); };
  }
  // The file panes' captions are edited in place after a slow second click
  // (and by F2, which the logic answers).
  if (options_.DragAndDrop) setEditTriggers(QAbstractItemView::SelectedClicked);
}

void TListView::EditCaption(int row) {
  const QModelIndex index = adapter_->index(row, 0);
  // A row out of range gives an invalid index, and nothing happens.
  if (!index.isValid()) return;
  setCurrentIndex(index);
  edit(index);
}

void TListView::ReportSelection() {
  client::TListModel* model = adapter_->Model();
  // This is skipped while the view is copying the logic's selection (showing_) or while Qt is
  // updating itself during a row change.
  if (model == nullptr || showing_ || adapter_->Changing()) return;
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    // Each range is expanded into single rows: ranges 2–4 and 7 give {2, 3, 4, 7}.
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  const QModelIndex current = selectionModel()->currentIndex();
  // Qt reports one click as a current change and a selection change, and
  // repeats what is already known: the logic hears only of a selection or a
  // focused row that differs from what the model holds.
  const std::vector<int> before = model->SelectedRows();
  const int focusedBefore = model->FocusedRow();
  // -1 is passed when there is no current row.
  model->ViewSelected(rows, current.isValid() ? current.row() : -1);
  if (input_.SelectionChange && (model->FocusedRow() != focusedBefore || model->SelectedRows() != before))
    input_.SelectionChange(name_);
}

void TListView::ShowModelSelection() {
  client::TListModel* model = adapter_->Model();
  if (model == nullptr) return;
  const int columns = adapter_->columnCount();
  QItemSelection selection;
  const std::vector<int> rows = model->SelectedRows();
  // Consecutive rows are merged into ranges that span all columns: {2, 3, 4, 7} gives 2–4 and 7–7.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t end = i + 1;
    while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
    selection.select(adapter_->index(rows[i], 0), adapter_->index(rows[end - 1], std::max(0, columns - 1)));
    i = end;
  }
  showing_ = true;
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  const int focused = model->FocusedRow();
  // NoUpdate moves the current row without changing the selection just set.
  selectionModel()->setCurrentIndex(focused >= 0 ? adapter_->index(focused, 0) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
  showing_ = false;
  // The view scrolls only after showing_ is cleared, so any selection signal raised meanwhile is
  // not suppressed.
  if (focused >= 0) scrollTo(adapter_->index(focused, 0));
}

void TListView::contextMenuEvent(QContextMenuEvent* event) {
  if (!OnContextMenu) {
    QTreeView::contextMenuEvent(event);
    return;
  }
  event->accept();
  // A mouse request opens the menu at the pointer. A keyboard request opens it at the bottom-left
  // of the current row if that row is visible, otherwise at the viewport's top-left.
  if (event->reason() != QContextMenuEvent::Keyboard) {
    OnContextMenu(event->globalPos());
    return;
  }
  const QModelIndex current = currentIndex();
  const QRect row = current.isValid() ? visualRect(current) : QRect();
  const QPoint at = row.isValid() && viewport()->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
  OnContextMenu(viewport()->mapToGlobal(at));
}

void TListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // A click is reported only when the left button is released inside the viewport.
  if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()) &&
      input_.Click) {
    input_.Click(name_);
  }
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && input_.DoubleClick) input_.DoubleClick(name_);
}

void TListView::keyReleaseEvent(QKeyEvent* event) {
  QTreeView::keyReleaseEvent(event);
  // Auto-repeated releases are not reported.
  if (event->isAutoRepeat() || !input_.KeyUp) return;
  for (const TKeyMap& entry : kKeys) {
    if (entry.Key == event->key()) {
      input_.KeyUp(name_, entry.ListKey, event->modifiers().testFlag(Qt::ShiftModifier));
      return;
    }
  }
}

// The logic knows which rows are selected; the drag only names the list.
void TListView::startDrag(Qt::DropActions /*supportedActions*/) {
  // Without a selected row no drag starts.
  if (!(options_.DragAndDrop || options_.ReorderRows) || selectionModel()->selectedRows().isEmpty()) return;
  // The selection is reported first, so the logic holds the dragged rows before any drop names
  // this list.
  ReportSelection();
  auto* drag = new QDrag(this);
  drag->setMimeData(MakeListRowsData(name_));
  const Qt::DropAction action = options_.ReorderRows ? Qt::MoveAction : Qt::CopyAction;
  // exec returns when the drag ends; the single allowed action is also the default.
  drag->exec(action, action);
  // The drag has ended, dropped or not.
  if (scrollTimer_ != nullptr) scrollTimer_->stop();
  viewport()->update();
}

bool TListView::Accepts(const QMimeData* data) const {
  if (data == nullptr) return false;
  std::optional<std::string> source = ListRowsSource(*data);
  // A reorderable list takes only its own rows. A DragAndDrop list takes rows of another list
  // named in DropSources, or files if DropFiles is set and at least one path is local.
  if (options_.ReorderRows) return source && *source == name_;
  if (!options_.DragAndDrop) return false;
  if (source) return *source != name_ && options_.DropSources.count(*source) != 0;
  return options_.DropFiles && !DroppedLocalPaths(*data).empty();
}

// Rows are reordered only by a drop onto a row.
bool TListView::Takes(const QDropEvent& event) const {
  // dropAccepted_ comes from Accepts, which runs on entry and again on drop.
  return dropAccepted_ && (!options_.ReorderRows || indexAt(event.position().toPoint()).isValid());
}

// The drag's data is looked at once, when it enters.
void TListView::dragEnterEvent(QDragEnterEvent* event) {
  dropAccepted_ = Accepts(event->mimeData());
  if (dropAccepted_)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListView::dragMoveEvent(QDragMoveEvent* event) {
  QTreeView::dragMoveEvent(event);  // scrolls near the edges, places the indicator
  if (scrollTimer_ != nullptr) {
    // Near an edge the timer scrolls; it goes on when the drag leaves the
    // list there, and stops when the drag comes back between the edges.
    const int y = event->position().toPoint().y();
    // With a 300-pixel viewport: y 10 starts the timer with −24, y 290 starts it with +24, and y
    // 150 stops it.
    scrollStep_ = y < kReorderScrollMargin ? -kReorderScrollStep : kReorderScrollStep;
    if (y < kReorderScrollMargin || y > viewport()->height() - kReorderScrollMargin)
      scrollTimer_->start();
    else
      scrollTimer_->stop();
  }
  if (Takes(*event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListView::dropEvent(QDropEvent* event) {
  // Auto-scroll and the drag state are reset here, because the base class's drop handling is not
  // used.
  stopAutoScroll();
  if (scrollTimer_ != nullptr) scrollTimer_->stop();
  setState(NoState);
  const QMimeData* data = event->mimeData();
  dropAccepted_ = Accepts(data);
  if (!Takes(*event) || !input_.Drop) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // targetRow is -1 when the drop is not over a row.
  const int targetRow = indexAt(event->position().toPoint()).row();
  // Rows of a list pass no paths; files pass an empty source together with their local paths.
  if (std::optional<std::string> source = ListRowsSource(*data)) {
    input_.Drop(name_, *source, {}, targetRow);
    return;
  }
  input_.Drop(name_, "", DroppedLocalPaths(*data), targetRow);
}

}  // namespace drelm::gui

#pragma once
// TListView: a report list of the window (queue, failures, file panes ...)
// drawn by a QTreeView over a TListModelAdapter. It keeps the selection in
// step both ways (the user's selection goes to the logic's model; the
// logic's SelectionChanged is shown, without echo), and forwards clicks,
// double clicks, key releases, header clicks, drags and drops to the logic
// after the selection has been reported. GUI thread only.
#include <QTreeView>
#include <functional>
#include <set>
#include <string>

#include "gui/list_input.h"

class QTimer;

namespace drelm::client {
class TListModel;
}

namespace drelm::gui {

class TFileImages;
class TListModelAdapter;

struct TListViewOptions {
  bool MultiSelect = false;
  // A file pane: its selected rows can be dragged, and it takes drops of
  // rows of the lists in `DropSources` and (with DropFiles) of files from
  // the desktop.
  bool DragAndDrop = false;
  std::set<std::string> DropSources;
  bool DropFiles = true;
  // The queue: its selected rows can be dragged onto one of its own rows to
  // reorder them (with a drop indicator; near the top or bottom edge the
  // list scrolls by 24 pixels every 100 ms).
  bool ReorderRows = false;
};

class TListView : public QTreeView {
 public:
  // `model` may be null (a list whose logic keeps no rows yet).
  TListView(std::string name, client::TListModel* model, const std::vector<std::string>& titles,
            const TFileImages* images, TListInput input, const TListViewOptions& options,
            QWidget* parent = nullptr);

  const std::string& Name() const { return name_; }
  TListModelAdapter& Adapter() const { return *adapter_; }
  // Starts editing the caption of `row` (when the logic allows it).
  void EditCaption(int row);

  // Asked for the list's popup menu at a place on the screen: under the
  // mouse for a right click (after the row it selects has been reported),
  // under the focused row for the menu key.
  std::function<void(const QPoint& global)> OnContextMenu;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The view's selection and focused row to the logic's model.
  void ReportSelection();
  // The logic's selection and focused row into the view.
  void ShowModelSelection();
  bool Accepts(const QMimeData* data) const;
  // The drag that entered may be dropped at the event's point.
  bool Takes(const QDropEvent& event) const;

  std::string name_;
  TListModelAdapter* adapter_;
  TListInput input_;
  TListViewOptions options_;
  bool showing_ = false;           // the view is taking the logic's selection
  bool dropAccepted_ = false;      // what the drag that entered carries is taken
  QTimer* scrollTimer_ = nullptr;  // scrolls a queue that rows are dragged over
  int scrollStep_ = 0;             // pixels per tick: up negative, down positive
};

}  // namespace drelm::gui

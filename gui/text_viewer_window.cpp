/*
 * Shows a TTextViewer's lines through a list model that holds only a row count and asks the viewer
 * for a line's text when the view draws it. The viewer drives the window through TTextViewerView:
 * LinesAdded appends rows or falls back to a reset, and the charset and word-wrap calls restyle
 * the list. ElementChanged passes menu state on to the binder. The window attaches itself to the
 * viewer on construction and detaches on destruction.
 */
#include "gui/text_viewer_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QListView>
#include <QMenuBar>
#include <QScrollBar>

#include "gui/menu_items.h"

namespace drelm::gui {

namespace names = client::viewer_names;

TViewerLineModel::TViewerLineModel(client::TTextViewer& viewer, QObject* parent)
    : QAbstractListModel(parent), viewer_(viewer), rows_(static_cast<int>(viewer.LineCount())) {}

// The count comes from rows_ rather than the viewer, so the view sees it change only inside the
// begin/end calls that announce the change.
int TViewerLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant TViewerLineModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  return QString::fromStdString(viewer_.DisplayLine(static_cast<std::size_t>(index.row())));
}

void TViewerLineModel::Append(std::size_t first, std::size_t count) {
  // Rows can only be added at the current end. A batch that does not start at rows_, or an empty
  // one, falls back to a full reset. Example: with 100 rows, Append(100, 20) inserts rows 100 to
  // 119, while Append(90, 5) resets.
  if (count == 0 || static_cast<int>(first) != rows_) {
    Reset();
    return;
  }
  beginInsertRows(QModelIndex(), rows_, rows_ + static_cast<int>(count) - 1);
  rows_ += static_cast<int>(count);
  endInsertRows();
}

void TViewerLineModel::Reset() {
  beginResetModel();
  rows_ = static_cast<int>(viewer_.LineCount());
  endResetModel();
}

TTextViewerWindow::TTextViewerWindow(client::TTextViewer& viewer, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      viewer_(viewer),
      binder_(viewer),
      model_(new TViewerLineModel(viewer, this)),
      lines_(new QListView(this)) {
  setObjectName(names::kForm);
  // A close hides the window without deleting it, so ShowViewer can bring back the same object.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(544, 351);
  for (const forms::TElement* top : viewer.Children(names::kMainMenu)) {
    QMenu* menu = menuBar()->addMenu(ToQString(top->Caption));
    menu->setObjectName(ToQString(top->Name));
    AddMenuItems(viewer, menu, top->Name);
    binder_.BindChildren(menu);
  }
  // The Display items form one group: the one checked is the set shown.
  lines_->setObjectName("RichEdit1");
  lines_->setModel(model_);
  // With uniform heights the view need not measure every row, which keeps long files fast.
  lines_->setUniformItemSizes(true);
  lines_->setWordWrap(false);
  lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lines_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setTextElideMode(Qt::ElideNone);
  setCentralWidget(lines_);
  CharsetChanged(viewer.Charset());
  setWindowTitle(ToQString(viewer.Caption()));
  viewer.AttachViewerView(this);
  // After attaching, each element's current state is pushed through the binder, so the menus start
  // in step with the viewer.
  for (const forms::TElement* element : viewer.Elements()) binder_.ShowAll(*element);
}

TTextViewerWindow::~TTextViewerWindow() {
  // Detaches only if the viewer still points at this window, so another window's attachment is
  // left alone.
  if (viewer_.ViewerView() == this) viewer_.AttachViewerView(nullptr);
}

void TTextViewerWindow::ElementChanged(const forms::TElement& element, forms::TElementProperty property) {
  if (element.Name == viewer_.Name() && property == forms::TElementProperty::Caption) {
    setWindowTitle(ToQString(element.Caption));
    return;
  }
  binder_.Show(element, property);
}

void TTextViewerWindow::FollowEnd() {
  // A file still arriving follows its end while the user has not scrolled up.
  QScrollBar* bar = lines_->verticalScrollBar();
  // A distance of one step from the bottom still counts as being at the end.
  if (bar->value() >= bar->maximum() - 1) lines_->scrollToBottom();
}

void TTextViewerWindow::LinesAdded(std::size_t first, std::size_t count) {
  QScrollBar* bar = lines_->verticalScrollBar();
  // Whether the view was at the end is read before the new rows grow the scroll range. The first
  // batch (first 0) never scrolls.
  const bool atEnd = bar->value() >= bar->maximum();
  model_->Append(first, count);
  if (atEnd && first > 0) FollowEnd();
}

void TTextViewerWindow::LinesReset() { model_->Reset(); }

void TTextViewerWindow::CharsetChanged(client::TViewerCharset charset) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (charset == client::TViewerCharset::Dos) font.setFamily("DejaVu Sans Mono");
  font.setPointSize(9);
  font.setStyleHint(QFont::TypeWriter);
  lines_->setFont(font);
}

void TTextViewerWindow::WordWrapChanged(bool wrap) {
  // Wrapped lines differ in height: the view measures each then.
  lines_->setUniformItemSizes(!wrap);
  lines_->setWordWrap(wrap);
  lines_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
  // In Adjust mode the view lays the rows out again when it is resized, so wrapped lines follow
  // the width. The reset makes it measure them anew.
  lines_->setResizeMode(wrap ? QListView::Adjust : QListView::Fixed);
  model_->Reset();
}

void TTextViewerWindow::ShowViewer() {
  show();
  raise();
}

void TTextViewerWindow::CloseViewer() { close(); }

std::optional<std::string> TTextViewerWindow::ChooseSaveFile(const std::string& proposed) {
  const QString chosen =
      QFileDialog::getSaveFileName(this, tr("Save As"), ToQString(proposed), "All files (*)");
  // An empty name means the dialog was cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void TTextViewerWindow::closeEvent(QCloseEvent* event) {
  if (!viewer_.CanClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // OnClosed is reported at most once, even if further close events are accepted.
  if (closed_) return;
  closed_ = true;
  if (viewer_.OnClosed) viewer_.OnClosed(viewer_);
}

}  // namespace drelm::gui

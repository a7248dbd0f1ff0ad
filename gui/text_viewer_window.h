#pragma once
// TTextViewerWindow: the window of a text viewer (client::TTextViewer): a
// menu bar built from the viewer's items, and a read-only list of the lines
// drawn by a QListView over a model that asks the logic for the lines it
// shows, so that a file of a million lines opens at once and scrolls
// smoothly. Fixed-pitch fonts: the desktop's for the Windows set, DejaVu
// Sans Mono (which draws the box-drawing characters) for the DOS set. It
// stays on top and is not modal; closing is refused while the viewer says
// it cannot close. GUI thread only.
#include <QAbstractListModel>
#include <QMainWindow>

#include "client/text_viewer.h"
#include "gui/form_binder.h"

class QListView;

namespace drelm::gui {

// The viewer's lines as a Qt list model; rows are appended or reset as the
// logic announces.
class TViewerLineModel : public QAbstractListModel {
 public:
  explicit TViewerLineModel(client::TTextViewer& viewer, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  void Append(std::size_t first, std::size_t count);
  void Reset();

 private:
  client::TTextViewer& viewer_;
  int rows_ = 0;
};

class TTextViewerWindow : public QMainWindow, public client::TTextViewerView {
 public:
  explicit TTextViewerWindow(client::TTextViewer& viewer, QWidget* parent = nullptr);
  ~TTextViewerWindow() override;

  QListView* Lines() const { return lines_; }

  // forms::TFormView
  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  // client::TTextViewerView
  void LinesAdded(std::size_t first, std::size_t count) override;
  void LinesReset() override;
  void CharsetChanged(client::TViewerCharset charset) override;
  void WordWrapChanged(bool wrap) override;
  void ShowViewer() override;
  void CloseViewer() override;
  std::optional<std::string> ChooseSaveFile(const std::string& proposed) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FollowEnd();

  client::TTextViewer& viewer_;
  TFormBinder binder_;
  TViewerLineModel* model_;
  QListView* lines_;
  bool closed_ = false;
};

}  // namespace drelm::gui

#pragma once
// TFTPSearchWindow: the window of an FTP search (client::TFTPSearchForm):
// the two tabs of parameters, the result list (a Qt model over the form's
// rows), its popup menu and a status bar of two panels. It stays on top and
// is not modal; closing it stops the search and lets the main window drop
// the form. GUI thread only.
#include <QAbstractTableModel>
#include <QWidget>

#include "client/ftp_search_form.h"
#include "gui/form_binder.h"

class QComboBox;
class QLabel;
class QMenu;
class QTreeView;

namespace drelm::gui {

// The hits as a Qt table: host, path, date, size (right-aligned).
class TSearchRowModel : public QAbstractTableModel {
 public:
  explicit TSearchRowModel(client::TFTPSearchForm& form, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void Append(std::size_t first, std::size_t count);
  void Reset();

 private:
  client::TFTPSearchForm& form_;
  int rows_ = 0;
};

class TFTPSearchWindow : public QWidget, public client::TFTPSearchView {
 public:
  explicit TFTPSearchWindow(client::TFTPSearchForm& form, QWidget* parent = nullptr);
  ~TFTPSearchWindow() override;

  QTreeView* Results() const { return results_; }

  // forms::TFormView
  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string& elementName) override;
  // client::TFTPSearchView
  void RowsAdded(std::size_t first, std::size_t count) override;
  void RowsCleared() override;
  void ShowSearchWindow() override;
  void CloseSearchWindow() override;
  void SetClipboardText(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowStatus();
  void ShowPopup(const QPoint& at);

  client::TFTPSearchForm& form_;
  TFormBinder binder_;
  TSearchRowModel* model_;
  QTreeView* results_;
  QComboBox* sort_;
  QLabel* status_[2];
  QMenu* popup_;
};

}  // namespace drelm::gui

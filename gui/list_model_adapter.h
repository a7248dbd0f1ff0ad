#pragma once
// TListModelAdapter: a report list of the logic (client::TListModel) as a Qt
// item model. It is the model's listener: every change the logic announces
// becomes the matching begin/end call of Qt, and the view asks for the texts,
// icons and alignments of the rows it draws, so no row is ever copied. The
// row count it reports is the one the announcements have told it, which
// keeps Qt's view consistent while the logic's rows change inside a batch.
// The column titles come from the list element (a language file replaces
// them); setHeaderData takes them. GUI thread only.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "client/list_model.h"

namespace drelm::gui {

class TFileImages;

class TListModelAdapter : public QAbstractTableModel, public client::TListModelListener {
 public:
  // `model` may be null: the list then shows its column titles and no rows.
  // `images` (may be null) draws the rows' icons; both must outlive the adapter.
  TListModelAdapter(client::TListModel* model, const std::vector<std::string>& titles,
                    const TFileImages* images, QObject* parent = nullptr);
  ~TListModelAdapter() override;

  client::TListModel* Model() const { return model_; }
  // True while a change of the rows is being passed to Qt: a selection
  // change that Qt reports meanwhile is Qt's book-keeping, not the user's.
  bool Changing() const { return changing_; }
  // Called after the logic changed the selection (SelectionChanged).
  std::function<void()> OnSelectionChanged;
  // In-place editing of column 0: which rows may be edited, and where the
  // edited text goes (the logic's rows change only through the logic).
  std::function<bool(int row)> CanEdit;
  std::function<bool(int row, const std::string& text)> Edited;

  // ---- QAbstractTableModel ---------------------------------------------------
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // The rows of our own lists can be dropped onto a row (the view decides
  // whether it takes them); Qt then places its drop indicator.
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

  // ---- client::TListModelListener --------------------------------------------
  void RowsReset() override;
  void RowsInserted(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowsChanged(int first, int last) override;
  void SelectionChanged() override;

 private:
  client::TListModel* model_;
  const TFileImages* images_;
  std::vector<QString> titles_;
  int rows_ = 0;  // the rows Qt knows of
  bool changing_ = false;
};

}  // namespace drelm::gui

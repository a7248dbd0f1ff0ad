#pragma once
// TListModel: a report list of the window (a file pane, the queue, the
// failure list ...) as the logic holds it. The rows are not copied into the
// view: the view asks for the texts of the rows it draws, so a list of
// 100,000 rows costs the view nothing until they are scrolled into sight.
// The logic tells its listener what changed; the selection is kept here, in
// the logic, and the view reports the user's changes to it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace drelm::client {

// What a view does when the rows of a model change. Every change to the
// rows is announced after it has happened (Reset, Inserted, Removed) or
// after a row's texts changed (Changed); SelectionChanged follows a change
// of the selection made by the logic, not one reported by the view.
class TListModelListener {
 public:
  virtual ~TListModelListener() = default;
  virtual void RowsReset() = 0;
  virtual void RowsInserted(int first, int count) = 0;
  virtual void RowsRemoved(int first, int count) = 0;
  virtual void RowsChanged(int first, int last) = 0;
  virtual void SelectionChanged() = 0;
};

class TListModel {
 public:
  virtual ~TListModel() = default;

  // ---- the rows ---------------------------------------------------------------
  virtual int RowCount() const = 0;
  // Column 0 is the caption; the further columns are the sub-items.
  virtual std::string Text(int row, int column) const = 0;
  // The index of the row's icon in the window's file image list; -1 none.
  virtual int Icon(int row) const = 0;

  // ---- the columns --------------------------------------------------------------
  // The titles come from the list element's Items (the language file
  // replaces them); the model only says how many and their alignment.
  virtual int ColumnCount() const = 0;
  virtual bool RightAligned(int /*column*/) const { return false; }

  // ---- the selection (kept by the logic) ---------------------------------------------
  int SelectedCount() const { return selectedCount_; }
  bool Selected(int row) const {
    return row >= 0 && row < static_cast<int>(selected_.size()) &&
           selected_[static_cast<std::size_t>(row)] != 0;
  }
  // The selected rows in ascending order.
  std::vector<int> SelectedRows() const;
  // The first selected row; -1 when none.
  int FirstSelected() const;
  // The row with the focus (the one a key acts on); -1 when none.
  int FocusedRow() const { return focused_; }
  // The view reports the user's selection: exactly these rows (indexes out
  // of range are ignored) and the focused row. The listener is not told.
  void ViewSelected(const std::vector<int>& rows, int focused);
  // The logic selects: one row (and focuses it) or none; the listener is told.
  void SelectOnly(int row);
  void ClearSelection();
  // The logic selects exactly these rows (indexes out of range are
  // ignored); the focus stays. The listener is told once.
  void SetSelection(const std::vector<int>& rows);

  void SetListener(TListModelListener* listener) { listener_ = listener; }
  TListModelListener* Listener() const { return listener_; }

 protected:
  // For the models: announce a change after making it. These keep the
  // selection in step (rows inserted or removed move the selection with
  // them; a reset clears it).
  void AnnounceReset();
  void AnnounceInserted(int first, int count);
  void AnnounceRemoved(int first, int count);
  void AnnounceChanged(int first, int last);

 private:
  void Recount();

  TListModelListener* listener_ = nullptr;
  std::vector<std::uint8_t> selected_;  // one per row once anything was selected
  int selectedCount_ = 0;
  int focused_ = -1;
};

}  // namespace drelm::client

#pragma once
// TPaneModel: a file pane (LocalListView or RemoteListView) as a list
// model over entries its owner keeps: the local lister's entries or a list
// of the remote cache. The model holds no copy of a row, only the order of
// the entries and their icons; the texts are made when the view asks.
// Columns: "Filename", "Size" (right aligned, "%.0n"), "Date" (the short
// date, then "  hh:nn") and, in the remote pane, "Flags". Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "client/list_model.h"
#include "engine/dir_list_entry.h"

namespace drelm::client {

// The date column: the date in the user's short format, two blanks, hh:nn.
std::string PaneDateText(engine::TDateTime date);

class TPaneModel : public TListModel {
 public:
  explicit TPaneModel(bool remote) : remote_(remote) {}

  // Shows the entries, which the caller keeps unchanged and alive until the
  // next Show or Clear: directories and links first, then sorted when the
  // sort code is not 0. The row that had the focus keeps it when there are
  // still enough rows.
  void Show(const std::vector<engine::TDirListEntry>& entries, int sortCode, bool dirsFirst);
  void Clear();
  // Sorts the rows shown; the selection follows its entries.
  void Sort(int sortCode, bool dirsFirst);

  const engine::TDirListEntry* Entry(int row) const;
  // The entries of the selected rows, in row order.
  std::vector<const engine::TDirListEntry*> SelectedEntries() const;
  // The row of an entry with exactly this name; -1 when none.
  int FindName(const std::string& name) const;

  int RowCount() const override { return static_cast<int>(order_.size()); }
  std::string Text(int row, int column) const override;
  int Icon(int row) const override;
  int ColumnCount() const override { return remote_ ? 4 : 3; }
  bool RightAligned(int column) const override { return column == 1; }

 private:
  bool remote_;
  const std::vector<engine::TDirListEntry>* entries_ = nullptr;
  std::vector<int> icons_;  // per entry
  std::vector<int> order_;  // per row: the entry shown
};

}  // namespace drelm::client

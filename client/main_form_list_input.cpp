// The report lists of the main window: their models and the input the view
// forwards from them.
#include "client/main_form.h"

using drelm::settings::TPane;

namespace drelm::client {

// Looks a list up by its element name and returns nullptr for a name that was never registered.
TListModel* TMainForm::ListModel(std::string_view list) const {
  auto found = listModels_.find(list);
  return found == listModels_.end() ? nullptr : found->second;
}

// A second registration under the same name replaces the first.
void TMainForm::RegisterListModel(std::string list, TListModel* model) {
  listModels_[std::move(list)] = model;
}

void TMainForm::ListClick(std::string_view list) {
  if (list == main_names::kLocalList) CheckLocalChange();
  if (list == main_names::kRemoteList) CheckRemoteChange();
}

void TMainForm::ListSelectionChange(std::string_view list) {
  if (list == main_names::kDownloadList) DownloadListViewChange();
}

void TMainForm::ListDoubleClick(std::string_view list) {
  if (list == main_names::kLocalList) LocalListViewDblClick();
  if (list == main_names::kRemoteList) RemoteListViewDblClick();
}

// Delete and F2 end here once FilePaneKeyUp has handled them; any other key, and every key of a
// disconnected remote pane, goes on to the pane's own handler.
void TMainForm::ListKeyUp(std::string_view list, TListKey key, bool shift) {
  // Delete and F2 of the panes: the file commands.
  if (list == main_names::kLocalList && FilePaneKeyUp(TPane::Local, key, shift)) return;
  if (list == main_names::kRemoteList && FilePaneKeyUp(TPane::Remote, key, shift)) return;
  if (list == main_names::kLocalList) LocalListViewKeyUp(key);
  if (list == main_names::kRemoteList) RemoteListViewKeyUp(key);
  if (list == main_names::kQueueList) QueueListKeyUp(key);
  if (list == main_names::kFailureList) FailureListviewKeyUp(key);
}

void TMainForm::ListColumnClick(std::string_view list, int column) {
  const bool remote = list == main_names::kRemoteList;
  if (!remote && list != main_names::kLocalList) return;
  // The "Flags" column does not sort.
  if (column < 0 || column > 2) return;
  // Slot 0 holds the local pane's sort code and slot 1 the remote pane's. The code is the column
  // plus one, negated when the same column is clicked again: column 1 gives 2, a second click
  // gives -2, and a third gives 2 again.
  int& code = sortKeys_[remote ? 1 : 0];
  code = code == column + 1 ? -code : column + 1;
  CheckSortItem(remote ? TPane::Remote : TPane::Local);
  SortPane(remote ? TPane::Remote : TPane::Local);
}

// Drops from another list go to ListViewDrop with both names; an empty source means files from
// outside the window, which only the remote pane accepts.
void TMainForm::ListDrop(std::string_view target, std::string_view source,
                         const std::vector<std::string>& localPaths, int targetRow) {
  if (target == main_names::kQueueList) {
    // The queue takes only its own rows.
    if (source == main_names::kQueueList) QueueListDragDrop(targetRow);
    return;
  }
  if (!source.empty()) ListViewDrop(target, source);
  if (source.empty() && target == main_names::kRemoteList) RemoteListViewDropFiles(localPaths);
}

}  // namespace drelm::client

/*
 * Keeps the selection as one flag per row plus a cached count, and moves both when a model
 * announces rows inserted or removed. An empty flag vector means nothing is selected. Changes that
 * come from the view are stored quietly. Changes made by the logic are passed on to the listener.
 */
#include "client/list_model.h"

#include <algorithm>

namespace drelm::client {

std::vector<int> TListModel::SelectedRows() const {
  std::vector<int> rows;
  // selectedCount_ is exact after every Recount, so the vector is reserved once.
  rows.reserve(static_cast<std::size_t>(selectedCount_));
  for (std::size_t index = 0; index < selected_.size(); ++index)
    if (selected_[index] != 0) rows.push_back(static_cast<int>(index));
  return rows;
}

int TListModel::FirstSelected() const {
  // The cached count spares a scan when nothing is selected.
  if (selectedCount_ == 0) return -1;
  auto found = std::find(selected_.begin(), selected_.end(), std::uint8_t{1});
  return found == selected_.end() ? -1 : static_cast<int>(found - selected_.begin());
}

void TListModel::ViewSelected(const std::vector<int>& rows, int focused) {
  const int count = RowCount();
  // The flags are rebuilt at the current row count, so rows the view did not list end up
  // unselected.
  selected_.assign(static_cast<std::size_t>(count), 0);
  for (int row : rows)
    if (row >= 0 && row < count) selected_[static_cast<std::size_t>(row)] = 1;
  // A focus outside the rows, such as 7 in a list of 5, is stored as -1.
  focused_ = focused >= 0 && focused < count ? focused : -1;
  Recount();
}

void TListModel::SelectOnly(int row) {
  const int count = RowCount();
  selected_.assign(static_cast<std::size_t>(count), 0);
  // An out-of-range row, such as the -1 from ClearSelection, leaves nothing selected and nothing
  // focused.
  focused_ = -1;
  if (row >= 0 && row < count) {
    selected_[static_cast<std::size_t>(row)] = 1;
    focused_ = row;
  }
  Recount();
  if (listener_ != nullptr) listener_->SelectionChanged();
}

void TListModel::ClearSelection() { SelectOnly(-1); }

void TListModel::SetSelection(const std::vector<int>& rows) {
  const int count = RowCount();
  selected_.assign(static_cast<std::size_t>(count), 0);
  for (int row : rows)
    if (row >= 0 && row < count) selected_[static_cast<std::size_t>(row)] = 1;
  Recount();
  if (listener_ != nullptr) listener_->SelectionChanged();
}

void TListModel::AnnounceReset() {
  // Emptying the flags makes Selected false for every row until something is selected again.
  selected_.clear();
  selectedCount_ = 0;
  focused_ = -1;
  if (listener_ != nullptr) listener_->RowsReset();
}

void TListModel::AnnounceInserted(int first, int count) {
  if (count <= 0) return;
  // With no flags yet there is nothing to shift, and the vector stays empty.
  if (!selected_.empty()) {
    const auto at = static_cast<std::size_t>(std::clamp(first, 0, static_cast<int>(selected_.size())));
    selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(count), 0);
  }
  // Example: focus 5 and 2 rows inserted at 3 moves the focus to 7.
  if (focused_ >= first) focused_ += count;
  if (listener_ != nullptr) listener_->RowsInserted(first, count);
}

void TListModel::AnnounceRemoved(int first, int count) {
  if (count <= 0) return;
  if (!selected_.empty()) {
    const auto size = static_cast<int>(selected_.size());
    const int begin = std::clamp(first, 0, size);
    // The range is clamped to the flags, so removing past their end erases only what is there.
    const int end = std::clamp(first + count, begin, size);
    selected_.erase(selected_.begin() + begin, selected_.begin() + end);
    // The removed rows may have been selected, so the count is rebuilt.
    Recount();
  }
  // Example: removing rows 3 to 6 (first 3, count 4) moves focus 10 to 6 and clears a focus of 5.
  if (focused_ >= first + count)
    focused_ -= count;
  else if (focused_ >= first)
    focused_ = -1;
  if (listener_ != nullptr) listener_->RowsRemoved(first, count);
}

void TListModel::AnnounceChanged(int first, int last) {
  // An empty or reversed range is not passed on.
  if (listener_ != nullptr && first <= last) listener_->RowsChanged(first, last);
}

void TListModel::Recount() {
  selectedCount_ = static_cast<int>(std::count(selected_.begin(), selected_.end(), std::uint8_t{1}));
}

}  // namespace drelm::client

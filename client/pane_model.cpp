/*
 * Keeps a file pane's rows as indexes: order_ maps each row to an entry in the caller's vector,
 * and icons_ holds each entry's icon, computed once per Show. Entry and Icon go from a row through
 * order_ and return nullptr or -1 for a bad row or when there are no entries. Text formats a
 * column only when asked. Show and Sort reset the view and then restore the focus or the
 * selection.
 */
#include "client/pane_model.h"

#include <ctime>

#include "client/display_name.h"
#include "client/pane_sort.h"
#include "engine/date_time.h"
#include "platform/local_time.h"
#include "platform/text_format.h"

namespace drelm::client {

std::string PaneDateText(engine::TDateTime date) {
  const engine::TCivilDate day = engine::DecodeDate(date);
  const engine::TTimeOfDay time = engine::DecodeTime(date);
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
  local.tm_year = day.Year - 1900;
  local.tm_mon = day.Month - 1;
  local.tm_mday = day.Day;
  char text[64] = {};
  // The user's short date format, as the locale gives it.
  if (std::strftime(text, sizeof text, "%x", &local) == 0) text[0] = '\0';
  // When strftime fails the date part stays empty, so 9:05 still shows as "  09:05".
  return platform::FormatText("%s  %.2d:%.2d", {std::string(text), time.Hour, time.Minute});
}

void TPaneModel::Show(const std::vector<engine::TDirListEntry>& entries, int sortCode, bool dirsFirst) {
  // The focus is read before the reset, while the old rows still count.
  const int focused = FocusedRow();
  entries_ = &entries;
  icons_.clear();
  icons_.reserve(entries.size());
  for (const engine::TDirListEntry& entry : entries) icons_.push_back(EntryIcon(entry));
  // Directories come first and then the others, each group in listing order; a sort code other
  // than kSortNone reorders them.
  order_ = ListingOrder(entries, icons_);
  if (sortCode != kSortNone) SortOrder(order_, entries, icons_, sortCode, dirsFirst);
  AnnounceReset();
  // The focus is restored by row number, not by entry: with 10 old rows and the focus on row 7, a
  // new listing of 5 rows loses the focus.
  if (focused >= 0 && focused < RowCount()) {
    ViewSelected({}, focused);
    if (Listener()) Listener()->SelectionChanged();
  }
}

void TPaneModel::Clear() {
  entries_ = nullptr;
  icons_.clear();
  order_.clear();
  AnnounceReset();
}

void TPaneModel::Sort(int sortCode, bool dirsFirst) {
  if (!entries_) return;
  // The selection is kept by entry, not by row.
  std::vector<int> selectedEntries;
  // Rows become entry indexes before sorting, because the rows move and the entries do not.
  for (const int row : SelectedRows()) selectedEntries.push_back(order_[static_cast<std::size_t>(row)]);
  SortOrder(order_, *entries_, icons_, sortCode, dirsFirst);
  AnnounceReset();
  if (selectedEntries.empty()) return;
  // rowOfEntry inverts order_: order_ {2,0,1} puts entry 2 on row 0, so rowOfEntry is {1,2,0}.
  std::vector<int> rowOfEntry(order_.size(), -1);
  for (std::size_t row = 0; row < order_.size(); ++row)
    rowOfEntry[static_cast<std::size_t>(order_[row])] = static_cast<int>(row);
  std::vector<int> rows;
  for (const int entry : selectedEntries) rows.push_back(rowOfEntry[static_cast<std::size_t>(entry)]);
  ViewSelected(rows, rows.front());
  if (Listener()) Listener()->SelectionChanged();
}

const engine::TDirListEntry* TPaneModel::Entry(int row) const {
  if (!entries_ || row < 0 || row >= RowCount()) return nullptr;
  return &(*entries_)[static_cast<std::size_t>(order_[static_cast<std::size_t>(row)])];
}

std::vector<const engine::TDirListEntry*> TPaneModel::SelectedEntries() const {
  std::vector<const engine::TDirListEntry*> entries;
  for (const int row : SelectedRows())
    if (const engine::TDirListEntry* entry = Entry(row)) entries.push_back(entry);
  return entries;
}

int TPaneModel::FindName(const std::string& name) const {
  for (int row = 0; row < RowCount(); ++row)
    if (Entry(row)->Name == name) return row;
  return -1;
}

std::string TPaneModel::Text(int row, int column) const {
  const engine::TDirListEntry* entry = Entry(row);
  if (!entry) return {};
  switch (column) {
    case 0:
      return DisplayName(entry->Name);
    case 1:
      return platform::FormatText("%.0n", {static_cast<double>(entry->Size)});
    case 2:
      return PaneDateText(entry->Date);
    case 3:
      // The local pane returns empty text for the flags column.
      return remote_ ? DisplayName(entry->Attributes) : std::string();
    default:
      return {};
  }
}

int TPaneModel::Icon(int row) const {
  if (!entries_ || row < 0 || row >= RowCount()) return -1;
  return icons_[static_cast<std::size_t>(order_[static_cast<std::size_t>(row)])];
}

}  // namespace drelm::client

/*
 * Keeps each member's row with its size already turned into text. While an update runs, Add and
 * Clear announce nothing and EndUpdate announces a single reset; otherwise each Add announces its
 * one new row.
 */
#include "client/archive_member_list.h"

#include "platform/text_format.h"

namespace drelm::client {

void TArchiveMemberList::BeginUpdate() {
  rows_.clear();
  updating_ = true;
}

void TArchiveMemberList::EndUpdate() {
  if (!updating_) return;
  updating_ = false;
  AnnounceReset();
}

void TArchiveMemberList::Add(const std::string& fileName, std::int64_t size) {
  // A member past the cap is dropped and no announcement is made for it.
  if (rows_.size() >= kMostRows) return;
  // The size is formatted once here with no decimals, so Text only hands back stored strings.
  rows_.push_back({fileName, platform::FormatText("%.0n", {static_cast<double>(size)})});
  if (!updating_) AnnounceInserted(RowCount() - 1, 1);
}

void TArchiveMemberList::Clear() {
  rows_.clear();
  if (!updating_) AnnounceReset();
}

std::string TArchiveMemberList::Text(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  const TRow& r = rows_[static_cast<std::size_t>(row)];
  return column == 0 ? r.FileName : column == 1 ? r.Size : std::string();
}

int TArchiveMemberList::Icon(int row) const { return row >= 0 && row < RowCount() ? kArchiveMemberIcon : -1; }

}  // namespace drelm::client

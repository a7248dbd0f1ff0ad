#pragma once
// TArchiveMemberList: the rows of "DetailsListview", one per file stored in
// the archive the Downloads list has selected: the member's name and its
// unpacked size. Texts only; every row shows the plain file icon. An update
// collects the rows of one examination and tells the listener once, when it
// ends. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/list_model.h"

namespace drelm::client {

// The file image list's plain file icon, which every member row shows.
inline constexpr int kArchiveMemberIcon = 3;

class TArchiveMemberList final : public TListModel {
 public:
  // The most rows kept: an archive's headers decide how many members it
  // claims, so the members beyond this many are not listed.
  static constexpr std::size_t kMostRows = 10000;

  // Empties the list and holds back the announcements until EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // A member; ignored once the list holds kMostRows rows.
  void Add(const std::string& fileName, std::int64_t size);
  void Clear();

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string Text(int row, int column) const override;
  int Icon(int row) const override;
  int ColumnCount() const override { return 2; }
  bool RightAligned(int column) const override { return column == 1; }

 private:
  struct TRow {
    std::string FileName;
    std::string Size;
  };
  std::vector<TRow> rows_;
  bool updating_ = false;
};

}  // namespace drelm::client

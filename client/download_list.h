#pragma once
// TDownloadList: the rows of "DownloadListView", one per completed download:
// the local file, what the archive viewer found ("Status"), the archive type
// ("Type") and the file's size ("Size"). Texts only. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/list_model.h"
#include "services/archive_viewer.h"

namespace drelm::client {

struct TDownloadRow {
  std::string FileName;
  std::string Status;
  std::string Type;
  std::string Size;
  int Icon = -1;
};

// Icons of the file image list a row takes: an archive, a plain file, a
// damaged archive.
inline constexpr int kDownloadIconArchive = 9;
inline constexpr int kDownloadIconPlain = 3;
inline constexpr int kDownloadIconDamaged = 12;

// The row of a file the archive viewer has examined.
TDownloadRow DownloadRowOf(const services::TArchiveInfo& info);

class TDownloadList final : public TListModel {
 public:
  // The most rows kept: beyond it the oldest row goes, so that a long run
  // of small downloads does not grow the list without end.
  static constexpr std::size_t kMostRows = 10000;

  void Add(TDownloadRow row);
  void Clear();
  const TDownloadRow& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string Text(int row, int column) const override;
  int Icon(int row) const override;
  int ColumnCount() const override { return 4; }
  bool RightAligned(int column) const override { return column == 3; }

 private:
  std::vector<TDownloadRow> rows_;
};

}  // namespace drelm::client

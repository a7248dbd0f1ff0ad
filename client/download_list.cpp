/*
 * Builds display rows from the archive viewer's findings and keeps them in a bounded list model,
 * announcing every insertion, eviction and reset so that attached views stay in step with rows_.
 */
#include "client/download_list.h"

#include "platform/text_format.h"

namespace drelm::client {

TDownloadRow DownloadRowOf(const services::TArchiveInfo& info) {
  TDownloadRow row;
  row.FileName = info.Filename;
  // aeOK takes the archive icon, aeNotAnArchive the plain-file icon, and any other error the
  // damaged-archive icon.
  row.Icon = info.Error == services::aeOK             ? kDownloadIconArchive
             : info.Error == services::aeNotAnArchive ? kDownloadIconPlain
                                                      : kDownloadIconDamaged;
  row.Status = std::string(services::ArchiveErrorText(info.Error));
  switch (info.Kind) {
    case services::TArchiveKind::Zip:
      row.Type = "ZIP";
      break;
    case services::TArchiveKind::Rar:
      row.Type = "RAR";
      break;
    case services::TArchiveKind::Ace:
      row.Type = "ACE";
      break;
    case services::TArchiveKind::None:
      row.Type = "Normal";
      break;
  }
  row.Size = platform::FormatText("%.0n", {static_cast<double>(info.Size)});
  return row;
}

void TDownloadList::Add(TDownloadRow row) {
  // At the cap the oldest row is erased and its removal announced first, so the insertion index
  // RowCount() - 1 announced next matches what views already hold; the count stays at kMostRows.
  if (rows_.size() >= kMostRows) {
    rows_.erase(rows_.begin());
    AnnounceRemoved(0, 1);
  }
  rows_.push_back(std::move(row));
  AnnounceInserted(RowCount() - 1, 1);
}

void TDownloadList::Clear() {
  rows_.clear();
  AnnounceReset();
}

std::string TDownloadList::Text(int row, int column) const {
  // Rows or columns out of range give empty text, just as Icon gives -1 for such rows.
  if (row < 0 || row >= RowCount()) return {};
  const TDownloadRow& r = rows_[static_cast<std::size_t>(row)];
  switch (column) {
    case 0:
      return r.FileName;
    case 1:
      return r.Status;
    case 2:
      return r.Type;
    case 3:
      return r.Size;
    default:
      return {};
  }
}

int TDownloadList::Icon(int row) const {
  return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)].Icon : -1;
}

}  // namespace drelm::client

/*
 * Texts and icons for the queue and failure list views, read straight from the transfer queue each
 * time the view asks. Row counts come from the queue itself, and a row outside the current range
 * gives empty text and icon -1.
 */
#include "client/queue_list_models.h"

#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "platform/text_format.h"

namespace drelm::client {

std::string QueueRowText(const engine::TFTPJob& job, int column, const std::string& unknownSize) {
  switch (column) {
    case 0:
      // A job with no account shows an empty host column.
      return job.ServerInfo() != nullptr ? job.ServerInfo()->Hostname : std::string();
    case 1:
      return job.FileName;
    case 2:
      // Size 0 is unknown; other sizes are shown in KB with no decimals, so 2048 bytes gives 2 KB.
      return job.Size == 0 ? unknownSize
                           : platform::FormatText("%.0n KB", {static_cast<double>(job.Size) / 1024.0});
    case 3:
      // Attempt 2 of a limit of 5 shows as "2/5".
      return platform::FormatText("%d/%d", {job.Attempt, job.MaxAttempts});
    default:
      return {};
  }
}

// Failure rows already hold their column texts, so they are returned as they stand.
std::string FailureRowText(const TFailureRow& row, int column) {
  switch (column) {
    case 0:
      return row.Server;
    case 1:
      return row.FileName;
    case 2:
      return row.FileSize;
    case 3:
      return row.ErrorMsg;
    default:
      return {};
  }
}

// Rows asked for while a batch is open may be gone already: the view knows
// of them until the batch ends, and gets empty texts for them meanwhile.
int TQueueListModel::RowCount() const { return queue_.Count(); }

std::string TQueueListModel::Text(int row, int column) const {
  if (row < 0 || row >= queue_.Count()) return {};
  return QueueRowText(queue_.Job(row), column, queue_.Message(language::TMessageId::UnknownSize));
}

// Icon -1 stands for a row the queue no longer holds.
int TQueueListModel::Icon(int row) const {
  return row >= 0 && row < queue_.Count() ? QueueIconOf(queue_.Job(row)) : -1;
}

int TFailureListModel::RowCount() const { return queue_.FailureCount(); }

std::string TFailureListModel::Text(int row, int column) const {
  if (row < 0 || row >= queue_.FailureCount()) return {};
  return FailureRowText(queue_.Failure(row), column);
}

int TFailureListModel::Icon(int row) const {
  // The icon is kept on the failure row rather than derived from a job.
  return row >= 0 && row < queue_.FailureCount() ? queue_.Failure(row).Icon : -1;
}

}  // namespace drelm::client

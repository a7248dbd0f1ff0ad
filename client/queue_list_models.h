#pragma once
// The queue ("QueueList") and the failure list ("FailureListview") as list
// models over the transfer queue's own rows: nothing is copied, the view
// asks for the texts of the rows it draws. TQueueLists tells them what the
// queue changed. Main thread only.
#include <string>

#include "client/batched_list_model.h"

namespace drelm::engine {
class TFTPJob;
}

namespace drelm::client {

class TTransferQueue;
struct TFailureRow;

// The columns of a queue row: 0 the account's host name, 1 "Filename",
// 2 "Filesize" as "%.0n KB" of the size (or `unknownSize` for 0),
// 3 "Attempt" as "%d/%d". Any other column is empty.
std::string QueueRowText(const engine::TFTPJob& job, int column, const std::string& unknownSize);
// The columns of a failure row: "Server", "Filename", "Filesize", "Error Msg".
std::string FailureRowText(const TFailureRow& row, int column);

inline constexpr int kQueueColumns = 4;
inline constexpr int kFailureColumns = 4;

class TQueueListModel : public TBatchedListModel {
 public:
  explicit TQueueListModel(const TTransferQueue& queue) : queue_(queue) {}

  int RowCount() const override;
  std::string Text(int row, int column) const override;
  int Icon(int row) const override;
  int ColumnCount() const override { return kQueueColumns; }

  // The queue's news.
  void QueueRowInserted(int index) { RowInserted(index); }
  void QueueRowRemoved(int index) { RowRemoved(index); }

 private:
  const TTransferQueue& queue_;
};

class TFailureListModel : public TBatchedListModel {
 public:
  explicit TFailureListModel(const TTransferQueue& queue) : queue_(queue) {}

  int RowCount() const override;
  std::string Text(int row, int column) const override;
  int Icon(int row) const override;
  int ColumnCount() const override { return kFailureColumns; }

  void FailureRowAdded(int index) { RowInserted(index); }
  void FailureRowRemoved(int index) { RowRemoved(index); }

 private:
  const TTransferQueue& queue_;
};

}  // namespace drelm::client

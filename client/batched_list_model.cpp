/*
 * Counts nested batches and records whether any change came and whether every change was an append
 * at the end; outside a batch, each change is announced at once.
 */
#include "client/batched_list_model.h"

namespace drelm::client {

void TBatchedListModel::BeginBatch() {
  if (depth_++ > 0) return;
  countAtBegin_ = RowCount();
  changed_ = false;
  appendsOnly_ = true;
}

void TBatchedListModel::EndBatch() {
  // An EndBatch at depth zero does nothing, and a batch in which no change came announces nothing.
  if (depth_ == 0 || --depth_ > 0 || !changed_) return;
  const int added = RowCount() - countAtBegin_;
  if (appendsOnly_)
    AnnounceInserted(countAtBegin_, added);
  else
    AnnounceReset();
}

void TBatchedListModel::RowInserted(int index) {
  if (depth_ == 0) {
    AnnounceInserted(index, 1);
    return;
  }
  changed_ = true;
  // An insert counts as an append only when its row is now the last one.
  if (index != RowCount() - 1) appendsOnly_ = false;
}

void TBatchedListModel::RowRemoved(int index) {
  if (depth_ == 0) {
    AnnounceRemoved(index, 1);
    return;
  }
  changed_ = true;
  appendsOnly_ = false;
}

}  // namespace drelm::client

#pragma once
// TBatchedListModel: a list model over rows that another object keeps (the
// transfer queue, its failure list). Single changes are announced one by
// one; the changes between BeginBatch and EndBatch are announced once at the
// end: rows only appended become one insertion, anything else one reset. So
// loading 100,000 jobs costs the view one update, not 100,000. Batches may
// nest; the outermost end announces. Main thread only.
#include "client/list_model.h"

namespace drelm::client {

class TBatchedListModel : public TListModel {
 public:
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return depth_ > 0; }

 protected:
  // Called after the kept rows changed: a row now stands at `index`, or the
  // row that stood at `index` is gone.
  void RowInserted(int index);
  void RowRemoved(int index);

 private:
  int depth_ = 0;
  int countAtBegin_ = 0;
  bool changed_ = false;
  bool appendsOnly_ = true;
};

}  // namespace drelm::client

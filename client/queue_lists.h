#pragma once
// TQueueLists: shows the transfer queue in the main window. As the queue's
// observer it keeps the models of "QueueList" and "FailureListview" told of
// every change (a batch of the queue is one announcement for each), keeps
// status panel 0 ("%d Items queued.") current (once at the end of a batch),
// writes the queue's lines to the session log and counts completed
// downloads in "BytesDrelmed". Main thread only.
#include <string>

#include "client/queue_list_models.h"
#include "client/queue_observer.h"

namespace drelm::client {

class TMainForm;
class TTransferQueue;

class TQueueLists : public TQueueObserver {
 public:
  TQueueLists(TMainForm& form, TTransferQueue& queue)
      : form_(form), queueModel_(queue), failureModel_(queue) {}

  TQueueListModel& QueueModel() { return queueModel_; }
  TFailureListModel& FailureModel() { return failureModel_; }

  void QueueRowInserted(int index) override { queueModel_.QueueRowInserted(index); }
  void QueueRowRemoved(int index) override { queueModel_.QueueRowRemoved(index); }
  void BatchBegins() override;
  void BatchEnds() override;
  void QueueCountChanged(const std::string& text, int count) override;
  void FailureRowAdded(int index) override { failureModel_.FailureRowAdded(index); }
  void FailureRowRemoved(int index) override { failureModel_.FailureRowRemoved(index); }
  void LogLine(const std::string& line) override;
  void JobEnded(engine::TDrelm& worker, const engine::TFTPJob& job, TJobEnd end) override;

 private:
  TMainForm& form_;
  TQueueListModel queueModel_;
  TFailureListModel failureModel_;
  std::string pendingCount_;  // the count text a batch shows at its end
};

}  // namespace drelm::client

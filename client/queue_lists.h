#pragma once
// TQueueLists: shows the transfer queue in the main window. As the queue's
// observer it fills the rows of "QueueList" and "FailureListview", keeps
// status panel 0 ("%d Items queued.") current, writes the queue's lines to
// the session log and counts completed downloads in "BytesDrelmed". The
// view only draws the rows it is given. Main thread only.
#include <string>

#include "client/main_view.h"
#include "client/queue_observer.h"

namespace drelm::engine {
class TFTPJob;
}

namespace drelm::client {

class TMainForm;
class TTransferQueue;
struct TFailureRow;

// A queue row: caption the account's host name; "Filename"; "Filesize" as
// "%.0n KB" of the size, or `unknownSize` for 0; "Attempt" as "%d/%d".
TListRow QueueRowOf(const engine::TFTPJob& job, const std::string& unknownSize);
// A failure row: "Server", "Filename", "Filesize", "Error Msg".
TListRow FailureRowOf(const TFailureRow& row);

class TQueueLists : public TQueueObserver {
 public:
  TQueueLists(TMainForm& form, TTransferQueue& queue) : form_(form), queue_(queue) {}

  // Fills both lists with every row the queue holds (a view just attached).
  void ShowAll();

  void QueueRowInserted(int index) override;
  void QueueRowRemoved(int index) override;
  void BatchBegins() override;
  void BatchEnds() override;
  void QueueCountChanged(const std::string& text, int count) override;
  void FailureRowAdded(int index) override;
  void FailureRowRemoved(int index) override;
  void LogLine(const std::string& line) override;
  void JobEnded(engine::TDrelm& worker, const engine::TFTPJob& job, TJobEnd end) override;

 private:
  TMainView* View() const;

  TMainForm& form_;
  TTransferQueue& queue_;
};

}  // namespace drelm::client

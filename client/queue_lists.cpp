#include "client/queue_lists.h"

#include "client/main_form.h"
#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "platform/text_format.h"

namespace drelm::client {

TListRow QueueRowOf(const engine::TFTPJob& job, const std::string& unknownSize) {
  TListRow row;
  row.Caption = job.ServerInfo() != nullptr ? job.ServerInfo()->Hostname : std::string();
  row.Icon = QueueIconOf(job);
  row.SubItems.push_back(job.FileName);
  row.SubItems.push_back(job.Size == 0
                             ? unknownSize
                             : platform::FormatText("%.0n KB", {static_cast<double>(job.Size) / 1024.0}));
  row.SubItems.push_back(platform::FormatText("%d/%d", {job.Attempt, job.MaxAttempts}));
  return row;
}

TListRow FailureRowOf(const TFailureRow& failure) {
  return TListRow{failure.Server, {failure.FileName, failure.FileSize, failure.ErrorMsg}, failure.Icon};
}

TMainView* TQueueLists::View() const { return form_.MainView(); }

void TQueueLists::ShowAll() {
  TMainView* view = View();
  if (view == nullptr) return;
  BatchBegins();
  for (int index = 0; index < queue_.Count(); ++index) QueueRowInserted(index);
  for (int index = 0; index < queue_.FailureCount(); ++index) FailureRowAdded(index);
  BatchEnds();
}

void TQueueLists::QueueRowInserted(int index) {
  if (TMainView* view = View())
    view->InsertListRow(main_names::kQueueList, index,
                        QueueRowOf(queue_.Job(index), queue_.Message(language::TMessageId::UnknownSize)));
}

void TQueueLists::QueueRowRemoved(int index) {
  if (TMainView* view = View()) view->DeleteListRow(main_names::kQueueList, index);
}

// The queue does not say which list a batch touches: both wait for its end.
void TQueueLists::BatchBegins() {
  if (TMainView* view = View()) {
    view->BeginListUpdate(main_names::kQueueList);
    view->BeginListUpdate(main_names::kFailureList);
  }
}

void TQueueLists::BatchEnds() {
  if (TMainView* view = View()) {
    view->EndListUpdate(main_names::kFailureList);
    view->EndListUpdate(main_names::kQueueList);
  }
}

void TQueueLists::QueueCountChanged(const std::string& text, int /*count*/) {
  form_.SetItem(main_names::kStatusBar, 0, text);
}

void TQueueLists::FailureRowAdded(int index) {
  if (TMainView* view = View())
    view->InsertListRow(main_names::kFailureList, index, FailureRowOf(queue_.Failure(index)));
}

void TQueueLists::FailureRowRemoved(int index) {
  if (TMainView* view = View()) view->DeleteListRow(main_names::kFailureList, index);
}

void TQueueLists::LogLine(const std::string& line) { form_.AddLogLine(line); }

void TQueueLists::JobEnded(engine::TDrelm& /*worker*/, const engine::TFTPJob& job, TJobEnd end) {
  if (end == TJobEnd::DownloadDone && form_.DataModule1 != nullptr)
    form_.DataModule1->AddBytesDrelmed(job.Size);
}

}  // namespace drelm::client

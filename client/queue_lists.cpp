#include "client/queue_lists.h"

#include <utility>

#include "client/main_form.h"
#include "engine/ftp_job.h"

namespace drelm::client {

// The queue does not say which list a batch touches: both wait for its end.
void TQueueLists::BatchBegins() {
  queueModel_.BeginBatch();
  failureModel_.BeginBatch();
}

void TQueueLists::BatchEnds() {
  failureModel_.EndBatch();
  queueModel_.EndBatch();
  if (!queueModel_.InBatch() && !pendingCount_.empty())
    QueueCountChanged(std::exchange(pendingCount_, {}), 0);
}

// Inside a batch only the last count is shown, at its end.
void TQueueLists::QueueCountChanged(const std::string& text, int /*count*/) {
  if (queueModel_.InBatch()) {
    pendingCount_ = text;
    return;
  }
  form_.SetItem(main_names::kStatusBar, 0, text);
}

void TQueueLists::LogLine(const std::string& line) { form_.AddLogLine(line); }

void TQueueLists::JobEnded(engine::TDrelm& /*worker*/, const engine::TFTPJob& job, TJobEnd end) {
  if (end == TJobEnd::DownloadDone && form_.DataModule1 != nullptr)
    form_.DataModule1->AddBytesDrelmed(job.Size);
}

}  // namespace drelm::client

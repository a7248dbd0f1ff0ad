// The controller's events that the queue answers.
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/worker.h"

namespace drelm::client {

using engine::TDrelm;
using engine::TFTPJob;

// Routes each controller event to the queue's own handler; the seven events that need no retry
// policy share one lambda factory that differs only in the end kind passed to
// JobEndedWithoutPolicy. Pair each call with UnbindEvents before the queue goes away, since every
// callback holds this.
void TTransferQueue::BindEvents() {
  engine::TDrelmControl& c = control_;
  c.OnNeedJob = [this](TDrelm& worker) { DrelmControl1NeedJob(worker); };
  c.OnEndThread = [this](TDrelm& worker) { DrelmControl1EndThread(worker); };
  c.OnNewJob = [this](TDrelm& worker, TFTPJob& job) { DrelmControl1NewJob(worker, job); };
  c.OnFailDownload = [this](TDrelm& worker, TFTPJob& job) { DrelmControl1FailDownload(worker, job); };
  c.OnFailUpload = [this](TDrelm& worker, TFTPJob& job) { DrelmControl1FailUpload(worker, job); };
  c.OnJobNoLogin = [this](TDrelm& worker) { DrelmControl1JobNoLogin(worker); };
  c.OnEndDownload = [this](TDrelm& worker) { DrelmControl1EndDownload(worker); };
  c.OnEndUpload = [this](TDrelm& worker) { DrelmControl1EndUpload(worker); };
  // Each call returns a new callback that captures this and the given end kind by value, so the
  // seven handlers built below share code and differ only in their TJobEnd.
  const auto ends = [this](TJobEnd end) {
    return [this, end](TDrelm& worker) { JobEndedWithoutPolicy(worker, end); };
  };
  c.OnDownloadSkip = ends(TJobEnd::DownloadSkipped);
  c.OnRestMismatch = ends(TJobEnd::Requeued);
  c.OnEndExplore = ends(TJobEnd::ExploreDone);
  c.OnEndLocExplore = ends(TJobEnd::LocExploreDone);
  c.OnRecDelete = ends(TJobEnd::RecDeleteDone);
  c.OnExploreFail = ends(TJobEnd::ExploreFailed);
  c.OnRecDeleteFailed = ends(TJobEnd::RecDeleteFailed);
  bound_ = true;
}

// Clears every handler BindEvents set, so the controller holds no callback pointing at this queue;
// bound_ makes a second call, or a call without BindEvents, do nothing.
void TTransferQueue::UnbindEvents() {
  if (!bound_) return;
  engine::TDrelmControl& c = control_;
  c.OnNeedJob = nullptr;
  c.OnEndThread = nullptr;
  c.OnNewJob = nullptr;
  c.OnFailDownload = nullptr;
  c.OnFailUpload = nullptr;
  c.OnJobNoLogin = nullptr;
  c.OnEndDownload = nullptr;
  c.OnEndUpload = nullptr;
  c.OnDownloadSkip = nullptr;
  c.OnRestMismatch = nullptr;
  c.OnEndExplore = nullptr;
  c.OnEndLocExplore = nullptr;
  c.OnRecDelete = nullptr;
  c.OnExploreFail = nullptr;
  c.OnRecDeleteFailed = nullptr;
  bound_ = false;
}

// Unbinding first keeps events from reaching the queue while its containers are being emptied.
TTransferQueue::~TTransferQueue() {
  UnbindEvents();
  // Jobs count their accounts: let go of them while the controller is there.
  running_.clear();
  failures_.clear();
  // Rows are handed one at a time from the back to DestroyJob rather than dropped with the vector.
  while (!rows_.empty()) {
    DestroyJob(std::move(rows_.back()));
    rows_.pop_back();
  }
}

}  // namespace drelm::client

#pragma once
// What the transfer queue tells the front end that shows it (the main
// window's lists, or drelmftp-cli's output). Every call comes on the main
// thread; the ones about a worker come while that worker waits in its
// notification, so the observer may read the worker and its job.
#include <cstdint>
#include <string>

namespace drelm::engine {
class TDrelm;
class TFTPJob;
}  // namespace drelm::engine

namespace drelm::client {

// How a job that a worker ran came to its end.
enum class TJobEnd : std::uint8_t {
  DownloadDone,
  DownloadSkipped,  // the local file was already complete
  DownloadFailed,   // retried, or listed under the failures
  UploadDone,
  UploadFailed,  // retried, or listed under the failures
  Requeued,      // a resume found different data: a whole-file copy is queued
  ExploreDone,
  LocExploreDone,
  RecDeleteDone,
  ExploreFailed,
  RecDeleteFailed,
  // The worker ended, or asked for work again, without any report of the job
  // (a kind it does not run, or a walk that failed without a report of its
  // own). The job is listed under the failures unless it asked for work again.
  Vanished,
};

class TQueueObserver {
 public:
  virtual ~TQueueObserver() = default;

  // The queue's rows. A batch (clearing, deleting a selection) comes between
  // BatchBegins and BatchEnds.
  virtual void QueueRowInserted(int /*index*/) {}
  virtual void QueueRowRemoved(int /*index*/) {}
  virtual void BatchBegins() {}
  virtual void BatchEnds() {}
  // UpdateQueueCount: "%d Items queued." with the number of rows.
  virtual void QueueCountChanged(const std::string& /*text*/, int /*count*/) {}

  // The failure list.
  virtual void FailureRowAdded(int /*index*/) {}
  virtual void FailureRowRemoved(int /*index*/) {}

  // A line for the session log, its marker ("!", "~") first.
  virtual void LogLine(const std::string& /*line*/) {}

  // A worker has been given a job (a copy of it: see TTransferQueue::RunningJob).
  virtual void JobStarted(engine::TDrelm& /*worker*/, const engine::TFTPJob& /*job*/) {}
  // A job a worker ran has ended; `job` is the queue's copy of what it was
  // given, with what the worker's report adds (size, attempt).
  virtual void JobEnded(engine::TDrelm& /*worker*/, const engine::TFTPJob& /*job*/, TJobEnd /*end*/) {}

  // A worker marked for reuse found no job of its server and became the main
  // connection: show the connected state and list the remote folder again.
  virtual void MainConnectionReused(engine::TDrelm& /*worker*/) {}
};

}  // namespace drelm::client

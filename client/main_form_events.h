#pragma once
// TMainFormEvents: the main window's answers to the controller's events that
// are neither browsing nor the queue's own: the session log lines of the
// connection steps, the command log, the low disk space warning, and what the
// window adds to the end of a transfer (sounds, the download and upload log
// files, the archive check and the "DownloadListView" rows). The queue keeps
// its handlers; where the window has something to add to one of them, its
// handler runs around the queue's. Main thread only.
#include <functional>
#include <string>

#include "client/download_list.h"
#include "services/archive_viewer.h"

namespace drelm::engine {
class TDrelm;
class TFTPJob;
}  // namespace drelm::engine

namespace drelm::client {

class TMainForm;

// The text with every CR, LF and NUL made a blank: a log holds one line per call.
std::string OneLogLine(std::string text);

class TMainFormEvents {
 public:
  explicit TMainFormEvents(TMainForm& form) : form_(form) {}
  // Binds the handlers; the queue's must be bound already.
  void Bind();
  void Unbind();

  TDownloadList& Downloads() { return downloads_; }
  // The archive viewer of the window: the download check and the member list.
  services::TArchiveViewer& ArchiveViewer() { return archiveViewer_; }

  // ---- the handlers ------------------------------------------------------------
  void DrelmControl1Connect(engine::TDrelm& worker);
  void DrelmControl1Connecting(engine::TDrelm& worker);
  void DrelmControl1NoLogin(engine::TDrelm& worker);
  void DrelmControl1Abend(engine::TDrelm& worker);
  void DrelmControl1Response(engine::TDrelm& worker);
  void DrelmControl1SendCommand(engine::TDrelm& worker);
  void DrelmControl1AuthFail(engine::TDrelm& worker);
  void DrelmControl1SpaceWarn(engine::TDrelm& worker);
  void DrelmControl1SocketError(engine::TDrelm& worker);
  void DrelmControl1DiskFull(engine::TDrelm& worker);
  void DrelmControl1LoginAttempt(engine::TDrelm& worker);
  void DrelmControl1NoMkDir(engine::TDrelm& worker);
  void DrelmControl1EndExplore(engine::TDrelm& worker);
  void DrelmControl1EndLocExplore(engine::TDrelm& worker);
  void DrelmControl1RestMismatch(engine::TDrelm& worker);
  void DrelmControl1DownloadSkip(engine::TDrelm& worker);
  void DrelmControl1ExploreFail(engine::TDrelm& worker);
  // The window's part of a completed download: the download log line, the
  // archive check, the Downloads row (the queue logs and counts it).
  void DownloadCompleted(engine::TDrelm& worker);
  void UploadCompleted(engine::TDrelm& worker);

 private:
  bool IsMainConnection(const engine::TDrelm& worker) const;
  // A reply or command: the session log for the main connection, the
  // command log for every other worker.
  void LogStep(engine::TDrelm& worker, const char* marker, const std::string& text);
  void Log(const std::string& line);

  TMainForm& form_;
  TDownloadList downloads_;
  services::TArchiveViewer archiveViewer_;
  bool bound_ = false;
};

}  // namespace drelm::client

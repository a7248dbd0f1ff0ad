/*
 * Collects completed download paths and writes them to the recent-files list in one batch. A
 * one-shot loop timer triggers the batch, or each path is written at once when there is no loop.
 */
#include "client/recent_downloads.h"

#include <ctime>

namespace drelm::client {

TRecentDownloads::TRecentDownloads(platform::TEventLoop* loop, std::filesystem::path file)
    : loop_(loop), file_(std::move(file)) {}

TRecentDownloads::~TRecentDownloads() {
  // OnError is cleared first, so the final flush reports no error while the object is being
  // destroyed.
  OnError = nullptr;
  Flush();
}

void TRecentDownloads::Add(const std::string& localPath) {
  if (file_.empty()) return;
  pending_.push_back(localPath);
  // Only the newest kMostRecentDownloads stay: the 101st path pushes out the oldest.
  if (pending_.size() > kMostRecentDownloads) pending_.erase(pending_.begin());
  if (!loop_) {
    Flush();
    return;
  }
  // A timer that is already running is left alone, so a burst is written one second after its
  // first download, not its last.
  if (timer_ == 0) timer_ = loop_->StartTimer(kRecentDownloadsDelayMs, false, [this] { Flush(); });
}

void TRecentDownloads::Flush() {
  // A direct call cancels the pending timer. The swap empties pending_ even when the write fails,
  // so failed paths are not retried.
  if (loop_ && timer_ != 0) loop_->CancelTimer(timer_);
  timer_ = 0;
  if (pending_.empty()) return;
  std::vector<std::string> paths;
  paths.swap(pending_);
  std::string error;
  const platform::TRecentFilesApp app{"DrelmFTP", "drelmftp %u"};
  if (!platform::AddRecentFiles(file_, paths, app, std::time(nullptr), error) && OnError) OnError(error);
}

}  // namespace drelm::client

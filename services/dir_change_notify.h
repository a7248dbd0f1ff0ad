#pragma once
// TDirChangeNotify: tells its owner when the contents of one local directory
// change (entries created, removed, renamed, resized; not in subdirectories),
// so that a file list can be re-read. The watch runs in a thread of its own
// (TDirChangeWatcher); OnChange is raised in the owner's thread when the owner
// drains Inbox() (HandleAll, or its event loop watching WakeHandle), like the
// engine's notifications. A burst of changes gives one OnChange, once the
// burst interval after the first change has passed; none comes once the
// watch has been stopped.
//
// Threads: every operation runs in the owner's thread, which must keep
// draining Inbox() while the watch runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync_inbox.h"
#include "services/dir_change_notify_watcher.h"

namespace drelm::services {

class TDirChangeNotify {
 public:
  using TChangeEvent = std::function<void(TDirChangeNotify& sender)>;

  explicit TDirChangeNotify(TDirChangeTimings timings = {});
  // Empties Directory and stops the watch, waiting for its thread.
  ~TDirChangeNotify();
  TDirChangeNotify(const TDirChangeNotify&) = delete;
  TDirChangeNotify& operator=(const TDirChangeNotify&) = delete;

  // The directory to watch (default empty). A value different from the
  // current one (compared exactly) is stored without a trailing "/" (the
  // root "/" keeps it), and the watch starts anew.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& directory);
  // Whether watching is on (default true). Switching it on starts a fresh
  // watch, switching it off stops the watch.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Raised in the owner's thread after a change.
  TChangeEvent OnChange;

  // Where the changes wait for the owner's thread.
  platform::TSyncInbox& Inbox() { return inbox_; }

  // Whether a watch runs: false when none was started, or when the last one
  // ended on its own (the directory could not be watched, or went away).
  bool Watching() const { return current_ && !current_->Ended(); }
  // Why the last watch ended on its own ("FindNextChangeNotification
  // failed" once its directory went away); empty otherwise.
  std::string Failure() const;

 private:
  void Start();
  void Stop();
  // Waits for stopped watchers to end, handling the inbox meanwhile, and
  // frees them. Inside OnChange only those that have ended are freed.
  void ReleaseStopped();

  TDirChangeTimings timings_;
  std::string directory_;
  bool enabled_ = true;
  bool inHandler_ = false;
  platform::TSyncInbox inbox_;  // outlives every watcher
  std::unique_ptr<TDirChangeWatcher> current_;
  std::vector<std::unique_ptr<TDirChangeWatcher>> stopped_;
};

}  // namespace drelm::services

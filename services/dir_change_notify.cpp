#include "services/dir_change_notify.h"

#include <poll.h>

namespace drelm::services {

namespace {
// The longest single wait while a stopped watcher winds down; it ends at
// once when woken, so this only bounds each poll.
constexpr int kStopSliceMs = 100;
}  // namespace

TDirChangeNotify::TDirChangeNotify(TDirChangeTimings timings) : timings_(timings) {}

TDirChangeNotify::~TDirChangeNotify() {
  directory_.clear();
  if (current_) {
    current_->RequestStop();
    stopped_.push_back(std::move(current_));
  }
  // Releases a watcher waiting to hand a change over; every watcher then ends
  // at once and its destructor joins it.
  inbox_.Close();
  stopped_.clear();
}

void TDirChangeNotify::SetDirectory(const std::string& directory) {
  if (directory == directory_) return;
  directory_ = directory;
  while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
  Stop();
  Start();
}

void TDirChangeNotify::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    Start();
  } else {
    Stop();
  }
}

std::string TDirChangeNotify::Failure() const {
  return current_ && current_->Ended() ? current_->Failure() : std::string();
}

void TDirChangeNotify::Start() {
  if (directory_.empty() || !enabled_) return;
  Stop();
  // Runs in the watcher's thread: hands the change to the owner's thread and
  // waits there until it was handled. A watcher that was stopped meanwhile
  // reports nothing.
  auto deliver = [this](TDirChangeWatcher& watcher) {
    inbox_.Call([this, &watcher] {
      if (watcher.StopRequested() || !OnChange) return;
      inHandler_ = true;
      struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
      } leave{inHandler_};
      OnChange(*this);
    });
  };
  current_ = std::make_unique<TDirChangeWatcher>(directory_, timings_, deliver);
  current_->Start();
}

void TDirChangeNotify::Stop() {
  if (current_) {
    current_->RequestStop();
    stopped_.push_back(std::move(current_));
  }
  ReleaseStopped();
}

void TDirChangeNotify::ReleaseStopped() {
  for (auto it = stopped_.begin(); it != stopped_.end();) {
    TDirChangeWatcher& watcher = **it;
    // Inside OnChange the watcher that delivered it is still waiting for the
    // handler to return: it is freed by a later call.
    while (!watcher.Ended() && !inHandler_) {
      pollfd fds[2] = {{watcher.EndedHandle(), POLLIN, 0}, {inbox_.WakeHandle(), POLLIN, 0}};
      poll(fds, 2, kStopSliceMs);
      inbox_.HandleAll();
    }
    if (watcher.Ended()) {
      it = stopped_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace drelm::services

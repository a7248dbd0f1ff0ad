#include "services/dir_change_notify_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace drelm::services {

namespace {

// Names and sizes of the entries (the platform filter "file names, directory
// names, sizes"); the directory's own removal ends the watch.
constexpr std::uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY;
constexpr std::uint32_t kBrokenMask = IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;

int NewEventFd() {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}

void Signal(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto wrote = write(fd, &one, sizeof one);
}

// Reads every queued event. Returns the kinds seen (a mask), or -1 when
// reading failed.
std::int64_t DrainEvents(int notifyFd) {
  alignas(inotify_event) char buffer[8192];
  std::uint32_t seen = 0;
  for (;;) {
    const ssize_t got = read(notifyFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return seen;
    if (got <= 0) return -1;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      seen |= event->mask;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

TDirChangeWatcher::TDirChangeWatcher(std::string directory, TDirChangeTimings timings, TDeliver deliver)
    : directory_(std::move(directory)),
      timings_(timings),
      deliver_(std::move(deliver)),
      wakeFd_(NewEventFd()) {
  try {
    endedFd_ = NewEventFd();
  } catch (...) {
    close(wakeFd_);
    throw;
  }
}

TDirChangeWatcher::~TDirChangeWatcher() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
  if (notifyFd_ >= 0) close(notifyFd_);
  close(wakeFd_);
  close(endedFd_);
}

void TDirChangeWatcher::Start() {
  // The watch is set up here, so that no change made after Start returns is
  // missed. A directory that cannot be watched (missing, no folder, no
  // access) ends the watch at once, quietly.
  notifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifyFd_ < 0 ||
      inotify_add_watch(notifyFd_, directory_.c_str(), kChangeMask | kBrokenMask | IN_ONLYDIR) < 0) {
    End();
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

void TDirChangeWatcher::RequestStop() {
  if (stop_.exchange(true)) return;
  Signal(wakeFd_);
}

void TDirChangeWatcher::Run() {
  try {
    Watch(notifyFd_);
  } catch (...) {
    // A failing delivery ends the watch; the owner is not in this thread.
  }
  End();
}

void TDirChangeWatcher::End() {
  if (notifyFd_ >= 0) close(notifyFd_);
  notifyFd_ = -1;
  ended_.store(true, std::memory_order_release);
  Signal(endedFd_);
}

void TDirChangeWatcher::Watch(int notifyFd) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    TWait wait = WaitForChange(notifyFd, timings_.WaitSliceMs);
    if (wait == TWait::TimedOut) continue;
    if (wait == TWait::Stop) return;
    // A change, or the directory's own removal (which changes its parent's
    // listing and is reported as well): gather what follows within the burst.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timings_.BurstMs);
    for (auto left = deadline - Clock::now();
         left > Clock::duration::zero() && wait != TWait::Stop && wait != TWait::Broken;
         left = deadline - Clock::now()) {
      const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      wait = WaitForChange(notifyFd, std::min<std::int64_t>(leftMs, timings_.WaitSliceMs));
    }
    if (wait == TWait::Stop) return;
    deliver_(*this);
    if (wait == TWait::Broken) return;
  }
}

TDirChangeWatcher::TWait TDirChangeWatcher::WaitForChange(int notifyFd, std::int64_t timeoutMs) {
  if (stop_) return TWait::Stop;
  pollfd fds[2] = {{notifyFd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int ready = poll(fds, 2, static_cast<int>(std::clamp<std::int64_t>(timeoutMs, 0, 60000)));
  if (ready < 0 && errno == EINTR) return TWait::TimedOut;
  if (stop_ || (fds[1].revents & POLLIN)) return TWait::Stop;
  if (ready == 0) return TWait::TimedOut;
  const std::int64_t seen = ready < 0 ? -1 : DrainEvents(notifyFd);
  if (seen < 0 || (seen & kBrokenMask)) {
    // The directory went away (or the watch failed): it cannot go on.
    failure_ = kWatchBrokenText;
    return TWait::Broken;
  }
  return TWait::Change;
}

}  // namespace drelm::services

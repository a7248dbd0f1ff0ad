/*
 * Plays wave files by spawning a player program and reaping the children from a background thread.
 * Play spawns the child, records its pid and pidfd under the mutex and signals the eventfd. Reap
 * polls the eventfd and the pidfds, then calls ReapEnded, which reaps ended children without
 * blocking and notifies reaped_ when the list empties. The destructor sets stop_, wakes the thread
 * and joins it before closing descriptors.
 */
#include "platform/sound_player.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace drelm::platform {

namespace {

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  // The descriptor becomes readable when the process ends, so the reaper can sleep in poll;
  // without one, a child is reaped only by later ReapEnded calls.
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindSoundProgram(const std::string& searchPath) {
  for (const char* name : kSoundPrograms) {
    std::size_t start = 0;
    // The "<=" also visits the entry after the last ':'. Programs form the outer loop, so paplay
    // anywhere on the path is chosen before aplay.
    while (start <= searchPath.size()) {
      std::size_t end = searchPath.find(':', start);
      if (end == std::string::npos) end = searchPath.size();
      const std::string folder = searchPath.substr(start, end - start);
      // An empty entry would mean the working folder: never a place to run
      // programs from.
      if (!folder.empty() && folder[0] == '/') {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (IsExecutableFile(candidate)) return candidate.string();
      }
      start = end + 1;
    }
  }
  return {};
}

std::string ProcessSearchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

TProcessSoundPlayer::TProcessSoundPlayer(const std::string& searchPath)
    : program_(FindSoundProgram(searchPath)) {
  if (program_.empty()) return;
  // Without the eventfd no reaper starts, and Play returns false for every file.
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ >= 0) reaper_ = std::thread([this] { Reap(); });
}

TProcessSoundPlayer::~TProcessSoundPlayer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The flag is set under the lock first, so the reaper either sees stop_ before polling or is
  // woken out of poll.
  Wake();
  if (reaper_.joinable()) reaper_.join();
  // A last pass collects players that have ended; those still running lose their pidfd when it is
  // closed below.
  ReapEnded();
  for (const TChild& child : children_)
    if (child.PidFd >= 0) ::close(child.PidFd);
  if (wake_ >= 0) ::close(wake_);
}

bool TProcessSoundPlayer::Play(const std::string& waveFile) {
  std::error_code error;
  if (program_.empty() || wake_ < 0 || waveFile.empty() || !std::filesystem::is_regular_file(waveFile, error))
    return false;
  // An absolute name never looks like an option of the player.
  std::string file = std::filesystem::absolute(waveFile, error).string();
  if (error) return false;
  ReapEnded();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // argv needs non-const char*, and this copy lets program_ stay const.
  std::string program = program_;
  char* argv[] = {program.data(), file.data(), nullptr};
  // The player starts with no signal blocked and SIGPIPE at its default,
  // whatever this thread has set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int result = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  {
    std::lock_guard lock(mutex_);
    children_.push_back({pid, OpenPidFd(pid)});
    lastChild_ = pid;
  }
  // Makes the reaper rebuild its poll set so it includes the new pidfd.
  Wake();
  return true;
}

pid_t TProcessSoundPlayer::LastChild() const {
  std::lock_guard lock(mutex_);
  return lastChild_;
}

bool TProcessSoundPlayer::WaitAllReaped(std::int64_t timeoutMs) {
  std::unique_lock lock(mutex_);
  return reaped_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return children_.empty(); });
}

void TProcessSoundPlayer::Wake() {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

// Takes every child that has ended out of the list.
void TProcessSoundPlayer::ReapEnded() {
  std::lock_guard lock(mutex_);
  for (auto child = children_.begin(); child != children_.end();) {
    int status = 0;
    const pid_t done = ::waitpid(child->Pid, &status, WNOHANG);
    // ECHILD means the pid can no longer be waited for, so it is dropped as well.
    if (done == child->Pid || (done < 0 && errno == ECHILD)) {
      if (child->PidFd >= 0) ::close(child->PidFd);
      child = children_.erase(child);
    } else {
      ++child;
    }
  }
  if (children_.empty()) reaped_.notify_all();
}

// The reaper: sleeps in poll until a child ends or the player is told
// something (a new child, or the end).
void TProcessSoundPlayer::Reap() {
  for (;;) {
    std::vector<pollfd> fds{{wake_, POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      for (const TChild& child : children_)
        if (child.PidFd >= 0) fds.push_back({child.PidFd, POLLIN, 0});
    }
    // EINTR just loops; any other poll error ends the thread.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      // Reading resets the eventfd counter, so the next poll blocks until another Wake.
      [[maybe_unused]] const ssize_t got = ::read(wake_, &count, sizeof count);
    }
    ReapEnded();
  }
}

}  // namespace drelm::platform

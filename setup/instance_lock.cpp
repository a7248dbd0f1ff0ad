/*
 * Takes an exclusive, non-blocking flock on the lock file and keeps the descriptor open until
 * destruction, when closing it releases the lock.
 */
#include "setup/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace drelm::setup {

TInstanceLock::~TInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool TInstanceLock::Acquire(const std::filesystem::path& lock_file) {
  // A second Acquire while the lock is held succeeds without opening the file again.
  if (fd_ >= 0) return true;
  std::error_code ignored;
  std::filesystem::create_directories(lock_file.parent_path(), ignored);
  const int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace drelm::setup

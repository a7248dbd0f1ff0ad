/*
 * Wraps one POSIX descriptor for reading and writing a regular file, recording errno in lastError_
 * on each failure for LastError and LastErrorText. Open lets through only regular files and
 * switches the descriptor back to blocking mode before it returns, so Read, ReadAt and Write can
 * loop on plain blocking calls until their byte count is met or the file ends.
 */
#include "platform/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace drelm::platform {

bool TLocalFile::Open(const std::string& path, TFileOpen mode, bool* created) {
  // Closing first means a second Open on the same object does not leak the earlier descriptor.
  Close();
  if (created != nullptr) *created = false;
  // Non-blocking for the open only: a pipe or a device in place of a file
  // would otherwise hold the thread in open() where no cancel reaches it.
  constexpr int kCommon = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case TFileOpen::Read:
      handle_ = open(path.c_str(), O_RDONLY | kCommon);
      break;
    case TFileOpen::ReadWrite:
      handle_ = open(path.c_str(), O_RDWR | kCommon);
      break;
    case TFileOpen::ReadWriteCreate:
      // Exclusive first, so that the caller knows whether the file is new.
      handle_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kCommon, 0666);
      if (handle_ >= 0) {
        if (created != nullptr) *created = true;
      } else if (errno == EEXIST) {
        // If the file disappears between the exclusive open and this one, this open fails too and
        // Open returns false with that error.
        handle_ = open(path.c_str(), O_RDWR | kCommon);
      }
      break;
  }
  if (handle_ < 0) {
    lastError_ = errno;
    return false;
  }
  // Only regular files are transferred; a pipe, a socket or a device is
  // refused before anything is read from or written to it.
  struct stat info {};
  if (fstat(handle_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // When fstat itself fails, info stays zeroed, so S_ISDIR is false and the recorded error is
    // EINVAL.
    lastError_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    Close();
    return false;
  }
  const int flags = fcntl(handle_, F_GETFL);
  // O_NONBLOCK is cleared here, so reads and writes after Open block as usual.
  if (flags < 0 || fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    lastError_ = errno;
    Close();
    return false;
  }
  return true;
}

void TLocalFile::Close() {
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
}

std::int64_t TLocalFile::Read(void* buffer, std::int64_t size) {
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t got = 0;
  while (got < size) {
    const ssize_t n = read(handle_, bytes + got, static_cast<std::size_t>(size - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return -1;
    }
    // A read of 0 bytes is the end of the file; for example, asking for 100 bytes with 60 left
    // returns 60.
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool TLocalFile::ReadAt(void* buffer, std::int64_t size, std::int64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t got = 0;
  while (got < size) {
    const ssize_t n =
        pread(handle_, bytes + got, static_cast<std::size_t>(size - got), static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return false;
    }
    // When the file ends early this returns false, even though part of the buffer has already been
    // filled.
    if (n == 0) return false;
    got += n;
  }
  return true;
}

std::int64_t TLocalFile::Write(const void* buffer, std::int64_t size) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < size) {
    const ssize_t n = write(handle_, bytes + done, static_cast<std::size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      // The loop stops instead of returning -1, so bytes already written are still counted in the
      // result.
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool TLocalFile::Seek(std::int64_t offset) {
  if (lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

bool TLocalFile::Truncate(std::int64_t length) {
  if (ftruncate(handle_, static_cast<off_t>(length)) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

std::int64_t TLocalFile::Size() const {
  struct stat info {};
  if (fstat(handle_, &info) != 0) {
    lastError_ = errno;
    return -1;
  }
  return static_cast<std::int64_t>(info.st_size);
}

std::string TLocalFile::LastErrorText() const {
  return std::error_code(lastError_, std::generic_category()).message();
}

std::int64_t LocalFileSize(const std::string& path) {
  struct stat info {};
  // A folder or any other non-regular entry also gives 0, the same as a missing path.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace drelm::platform

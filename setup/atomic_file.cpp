/*
 * Writes a whole file atomically by writing a uniquely named temporary file beside it, syncing it
 * and renaming it over the target. Also reads a whole regular file while keeping it under a byte
 * limit. Both report failure as false, and the writer can also give the system's error text.
 */
#include "setup/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace drelm::setup {

namespace {

// write may store fewer bytes than asked or be interrupted, so the loop advances past what was
// written and retries on EINTR.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                         std::string* error) {
  // The temporary file sits in the target's own folder, so rename stays within one file system and
  // replaces the target in a single step.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // fsync runs before the rename, so the new name never points at contents that are not yet on
  // disk.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // errno is saved here because close and unlink could overwrite it before it is reported.
  int saved = errno;
  // close runs even after an earlier failure, so the descriptor is always released.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), file.c_str()) != 0) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    if (error) *error = std::strerror(saved);
  }
  return ok;
}

bool ReadSmallFile(const std::filesystem::path& file, std::size_t limit, std::string& bytes) {
  // O_NONBLOCK keeps open from waiting when the path names a FIFO, which the S_ISREG check then
  // refuses.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > limit) {
    close(fd);
    return false;
  }
  bytes.clear();
  char block[8192];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // The size is checked again while reading, because the file can grow after fstat; going past
    // the limit fails rather than truncating.
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > limit) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

}  // namespace drelm::setup

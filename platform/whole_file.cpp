/*
 * ReadWholeFile opens without blocking, refuses anything but a regular file and reads at most one
 * byte past the limit. ReplaceWholeFile writes to a mkostemp file beside the target, sets its
 * mode, flushes it and renames it over the target. It then flushes the folder, so that the rename
 * is kept on disk too. WriteAll and SyncFolder serve only the write path.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace drelm::platform {

namespace {

// Loops because write may take fewer bytes than asked; EINTR retries, and any other error returns
// false with errno left set.
bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Flushes the folder's list of entries after the rename. A folder that cannot be opened is passed
// over, since the file itself was already flushed.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

TReadWhole ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text) {
  text.clear();
  // Non-blocking, so that opening a pipe put in the file's place cannot hang.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? TReadWhole::Missing : TReadWhole::Failed;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return TReadWhole::Failed;
  }
  char buffer[65536];
  bool ok = true;
  while (text.size() <= maxBytes) {
    // Asks only for as much as brings the total to maxBytes + 1: with a limit of 10 at most 11
    // bytes are read, and the loop then ends, giving TooLarge.
    const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - text.size());
    const ssize_t n = read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!ok) return TReadWhole::Failed;
  return text.size() > maxBytes ? TReadWhole::TooLarge : TReadWhole::Read;
}

bool ReplaceWholeFile(const std::filesystem::path& file, std::string_view text, mode_t mode,
                      std::string* error, TMissingFolder missing) {
  const auto fail = [error](int code) {
    if (error) *error = std::strerror(code);
    return false;
  };
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code made;
  if (!std::filesystem::exists(folder, made)) {
    if (missing == TMissingFolder::Fail) return fail(ENOENT);
    // Failure is reported through `made`. Owner-only permissions are set on the innermost folder
    // alone, and a failure to set them is ignored.
    std::filesystem::create_directories(folder, made);
    if (made) return fail(made.value());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, made);
  }
  // mkostemp replaces the six X's in place with a unique suffix, so `temp` then holds the name
  // that rename and unlink use.
  std::string temp = (folder / (file.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  // errno is taken just after the first step that failed. A failing close replaces it only when
  // every step before it succeeded.
  int code = errno;
  if (close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  if (ok && rename(temp.c_str(), file.c_str()) != 0) {
    code = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return fail(code);
  }
  SyncFolder(folder);
  return true;
}

}  // namespace drelm::platform

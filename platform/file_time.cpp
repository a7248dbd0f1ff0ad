/*
 * Reads and sets modification times by path or by open descriptor; reading drops the nanoseconds,
 * and setting writes whole seconds while UTIME_OMIT leaves the access time as it was.
 */
#include "platform/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace drelm::platform {

namespace {

// Access time untouched, modification time set.
void TimesOf(std::int64_t unixSeconds, timespec (&times)[2]) {
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[1].tv_nsec = 0;
}

}  // namespace

std::optional<std::int64_t> FileModTime(const std::string& path) {
  struct stat info {};
  // stat follows a symbolic link, so the time is the target's.
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

std::optional<std::int64_t> FileModTime(int handle) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

bool SetFileModTime(const std::string& path, std::int64_t unixSeconds) {
  timespec times[2];
  TimesOf(unixSeconds, times);
  // Flag 0 also follows symbolic links, matching the read above.
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool SetFileModTime(int handle, std::int64_t unixSeconds) {
  timespec times[2];
  TimesOf(unixSeconds, times);
  return futimens(handle, times) == 0;
}

}  // namespace drelm::platform

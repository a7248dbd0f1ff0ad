/*
 * Asks statvfs and multiplies the blocks free to unprivileged users by the fragment size, the unit
 * f_bavail counts in.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace drelm::platform {

std::optional<std::uint64_t> FreeDiskBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace drelm::platform

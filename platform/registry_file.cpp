#include "platform/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace drelm::platform {

namespace {

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

bool WriteAll(int fd, const std::string& text) {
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

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::filesystem::path UserConfigFolder() {
  if (const char* dir = std::getenv("DRELMFTP_CONFIG_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "drelmftp";
  return HomeFolder() / ".config" / "drelmftp";
}

std::filesystem::path UserStoreFile() { return UserConfigFolder() / "settings.store"; }

bool LoadStoreFile(const std::filesystem::path& file, TRegistryStore& store, std::string* refusal) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return false;
    store = TRegistryStore();
    return true;
  }
  // One byte beyond the limit tells a file that is too large.
  std::string text;
  char buffer[65536];
  bool ok = true;
  while (text.size() <= kMaxStoreFileBytes) {
    const std::size_t want = std::min(sizeof buffer, kMaxStoreFileBytes + 1 - text.size());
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
  if (!ok) return false;
  if (text.size() > kMaxStoreFileBytes) {
    if (refusal != nullptr) {
      *refusal =
          "The settings file \"" + file.string() + "\" is larger than " +
          std::to_string(kMaxStoreFileBytes / (std::size_t{1024} * 1024)) +
          " MiB. It was not read and is left as it is; the settings are not saved while it is that large.";
    }
    return false;
  }
  store = ParseStore(text);
  return true;
}

bool SaveStoreFile(const std::filesystem::path& file, const TRegistryStore& store) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  }
  std::string temp = (folder / (file.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = SerializeStore(store);
  bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace drelm::platform

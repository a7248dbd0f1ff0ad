/*
 * Lists, inspects and makes local folders with plain POSIX calls. ListLocalFolder reads the folder
 * through one DIR stream and stats each entry twice relative to that stream's descriptor: once
 * without following links to set IsLink, and once following them for kind, size, time and
 * identity. It returns the entries sorted by name. ListLocalFolder, LocalIdentity and
 * RealLocalPath take an empty path as the current folder; MakeLocalFolders treats an empty path as
 * already done.
 */
#include "platform/local_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

namespace drelm::platform {

namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

TLocalEntryKind KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return TLocalEntryKind::File;
  if (S_ISDIR(info.st_mode)) return TLocalEntryKind::Folder;
  return TLocalEntryKind::Other;
}

struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<std::vector<TLocalFolderEntry>> ListLocalFolder(const std::string& path, std::string* error) {
  // TDirCloser closes the stream on every return path, including the error returns inside the
  // loop.
  const std::unique_ptr<DIR, TDirCloser> dir(opendir(path.empty() ? "." : path.c_str()));
  if (!dir) {
    if (error != nullptr) *error = ErrorText(errno);
    return std::nullopt;
  }
  const int dirHandle = dirfd(dir.get());
  std::vector<TLocalFolderEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno changed from 0 tells the
    // two apart.
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (item == nullptr) {
      if (errno != 0) {
        if (error != nullptr) *error = ErrorText(errno);
        return std::nullopt;
      }
      break;
    }
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    TLocalFolderEntry entry;
    entry.Name = name;
    struct stat own {};
    if (fstatat(dirHandle, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) entry.IsLink = S_ISLNK(own.st_mode);
    struct stat info {};
    // When this stat fails, for example for a link that leads nowhere, the entry is still listed
    // with its defaults: Kind Other, Size 0, ModTime 0 and a zero identity.
    if (fstatat(dirHandle, name.c_str(), &info, 0) == 0) {
      entry.Kind = KindOf(info);
      // Only files carry a size; folders and other entries report 0.
      entry.Size = entry.Kind == TLocalEntryKind::File ? static_cast<std::int64_t>(info.st_size) : 0;
      entry.ModTime = static_cast<std::int64_t>(info.st_mtim.tv_sec);
      entry.Identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const TLocalFolderEntry& a, const TLocalFolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

std::optional<TLocalIdentity> LocalIdentity(const std::string& path) {
  struct stat info {};
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0) return std::nullopt;
  return TLocalIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool MakeLocalFolders(const std::string& path, std::string* error) {
  auto isFolder = [](const std::string& p) {
    struct stat info {};
    return stat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  };
  if (path.empty() || isFolder(path)) return true;
  // Each prefix that ends before a "/", then the whole path.
  std::size_t at = path.find_first_not_of('/');
  while (at != std::string::npos) {
    const std::size_t slash = path.find('/', at);
    const std::string prefix = path.substr(0, slash);
    // EEXIST is accepted for any prefix; a regular file in the way gets past here and is reported
    // by the next mkdir below it (ENOTDIR) or by the final check.
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      if (error != nullptr) *error = ErrorText(errno);
      return false;
    }
    at = slash == std::string::npos ? slash : path.find_first_not_of('/', slash);
  }
  if (isFolder(path)) return true;
  if (error != nullptr) *error = ErrorText(ENOTDIR);
  return false;
}

std::optional<std::string> RealLocalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.empty() ? "." : path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

bool LocalEntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool LiesInsideFolder(const std::string& path, const std::string& folder) {
  const std::optional<std::string> real = RealLocalPath(path);
  const std::optional<std::string> base = RealLocalPath(folder);
  if (!real || !base) return false;
  if (*real == *base) return true;
  // The trailing "/" keeps "/data/ab" from counting as inside "/data/a"; the root already ends in
  // "/", so it is used as it is.
  const std::string prefix = *base == "/" ? *base : *base + "/";
  return real->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace drelm::platform

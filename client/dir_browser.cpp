/*
 * Lists and changes local folders through the POSIX directory calls, without chdir. ChangeDir
 * resolves its argument against the current directory and checks that the result opens as a
 * directory. Only then does it store the new directory, call Read to fill the entries again and
 * raise OnChangeDir. DriveRoots is separate: it reads mount points from the mount table.
 */
#include "client/dir_browser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace drelm::client {

namespace {

std::string WithSlash(std::string path) {
  // An empty path becomes "/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsReadableDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  ::closedir(dir);
  return true;
}

// Octal escapes ("\040" for a blank) in the mount table's fields.
std::string UnescapeMountField(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash counts only when three characters follow it and all are octal digits, so
    // "my\040disk" gives "my disk"; anything else is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        text += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

bool IsUserMountPoint(const std::string& path) {
  for (const char* prefix : {"/media/", "/mnt/", "/run/media/"})
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::string ResolveLocalPath(const std::string& base, const std::string& path) {
  std::filesystem::path joined =
      !path.empty() && path.front() == '/' ? std::filesystem::path(path) : std::filesystem::path(base) / path;
  std::string normal = joined.lexically_normal().string();
  // "/.." stays the root.
  if (normal.empty() || normal.front() != '/') normal = "/" + normal;
  return WithSlash(normal);
}

TDirBrowser::TDirBrowser() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  // When the working directory cannot be read, the browser starts at "/".
  directory_ = error ? std::string("/") : WithSlash(current.string());
}

void TDirBrowser::Read() {
  entries_.clear();
  DIR* dir = ::opendir(directory_.c_str());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  const engine::TDateTime now = Clock();
  while (const dirent* found = ::readdir(dir)) {
    // Reading stops once kMostLocalEntries entries are kept; the rest of the directory is not
    // listed.
    if (entries_.size() >= kMostLocalEntries) break;
    const std::string name = found->d_name;
    // ".." is dropped only at "/", where it would lead nowhere.
    if (name == "." || (name == ".." && directory_ == "/")) continue;
    engine::TDirListEntry entry;
    entry.Name = name;
    struct stat info {};
    // A link to a directory is entered like one; a broken link is a file.
    if (::fstatat(fd, found->d_name, &info, 0) == 0 ||
        ::fstatat(fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.Kind = S_ISDIR(info.st_mode) ? engine::dkDirectory : engine::dkFile;
      // A negative size counts as 0, and a modification time that is not positive is replaced by
      // the clock's now.
      entry.Size = info.st_size < 0 ? 0 : static_cast<std::int64_t>(info.st_size);
      entry.Date = info.st_mtime > 0 ? engine::UnixTimeToDateTime(info.st_mtime) : now;
    } else {
      // When both stat calls fail, the entry keeps its default kind and size and is dated now.
      entry.Date = now;
    }
    entries_.push_back(std::move(entry));
  }
  ::closedir(dir);
  // The order a directory search on the original platform gives: ".." first,
  // then the names in order (readdir's own order follows the file system's
  // hashing and looks random).
  std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
    if ((a.Name == "..") != (b.Name == "..")) return a.Name == "..";
    // Names compare with std::string's <, byte by byte, so "B" sorts before "a".
    return a.Name < b.Name;
  });
}

bool TDirBrowser::ChangeDir(const std::string& path) {
  // A NUL inside the path would cut it short at c_str(), so such a path is refused.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const std::string target = ResolveLocalPath(directory_, path);
  // On failure the directory and entries stay as they were, and OnChangeDir is not raised.
  if (!IsReadableDirectory(target)) return false;
  directory_ = target;
  Read();
  if (OnChangeDir) OnChangeDir(*this);
  return true;
}

std::vector<std::string> TDirBrowser::DriveRoots(const std::string& mountTable) {
  std::vector<std::string> roots = {"/"};
  // HOME is used only when it is an absolute path.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') roots.push_back(WithSlash(home));
  std::ifstream table(mountTable.empty() ? std::string("/proc/self/mounts") : mountTable);
  std::string line;
  // A bounded read: the table is the system's, but a few thousand mounts
  // are already more than any menu can show.
  for (int count = 0; count < 4096 && std::getline(table, line); ++count) {
    // Each line of the mount table lists fields separated by spaces; the second field, between the
    // first two spaces, is the mount point.
    const std::size_t first = line.find(' ');
    if (first == std::string::npos) continue;
    const std::size_t second = line.find(' ', first + 1);
    const std::string point = UnescapeMountField(
        line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (!IsUserMountPoint(point)) continue;
    const std::string root = WithSlash(point);
    // A point mounted twice, or equal to "/" or home, is listed only once, where it first appears.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  return roots;
}

}  // namespace drelm::client

#pragma once
// Local folders: their entries, making them with their parents, and where a
// path really leads. Plain POSIX calls; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drelm::platform {

enum class TLocalEntryKind : std::uint8_t {
  File,    // a regular file (or a link to one)
  Folder,  // a folder (or a link to one)
  Other,   // a device, pipe, socket, or a link that leads nowhere
};

// Which object a path leads to, symbolic links followed.
struct TLocalIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TLocalIdentity&) const = default;
};

struct TLocalFolderEntry {
  std::string Name;
  TLocalEntryKind Kind = TLocalEntryKind::Other;
  bool IsLink = false;       // the entry itself is a symbolic link
  std::int64_t Size = 0;     // bytes, for files
  std::int64_t ModTime = 0;  // seconds since the Unix epoch
  TLocalIdentity Identity;   // of what the entry leads to
};

// Every entry of the folder except "." and "..", hidden ones included,
// sorted by name (byte order). Symbolic links are followed for Kind, Size,
// ModTime and Identity. Nothing when the folder cannot be read; `error`
// (when given) then receives the system's text.
std::optional<std::vector<TLocalFolderEntry>> ListLocalFolder(const std::string& path,
                                                              std::string* error = nullptr);

// What the path leads to; nothing when it cannot be asked.
std::optional<TLocalIdentity> LocalIdentity(const std::string& path);

// Makes the folder and any missing parents. True when the path is a folder
// afterwards (also when it was one before); `error` receives the system's
// text otherwise.
bool MakeLocalFolders(const std::string& path, std::string* error = nullptr);

// The absolute path without symbolic links, "." or ".." (realpath); nothing
// when the path does not exist.
std::optional<std::string> RealLocalPath(const std::string& path);

// Whether anything is at the path itself, a symbolic link that leads
// nowhere included (lstat).
bool LocalEntryExists(const std::string& path);

// Whether the existing path lies in the existing folder or is the folder
// itself, both followed to where they really lead.
bool LiesInsideFolder(const std::string& path, const std::string& folder);

}  // namespace drelm::platform

#pragma once
// TDirBrowser: the window's local directory lister (DirBrowser1). It keeps
// the current local directory, always ending with "/", and its entries:
// every entry but "." (".." too, except at the root, and always first; the
// others in byte order of their names), Kind 1 for a
// directory (a link to one included), the size, the modification time
// (now when there is none) and no attributes. Names keep the bytes the
// file system gave. Changing the directory resolves the argument (absolute,
// or relative to the current directory, ".." included) without touching the
// process's working directory; a change that fails keeps the old directory
// and reports nothing. Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/dir_list_entry.h"

namespace drelm::client {

// Listings stop here, so that a huge folder cannot take all memory.
inline constexpr std::size_t kMostLocalEntries = 1'000'000;

class TDirBrowser {
 public:
  // Starts in the process's working directory ("/" when it cannot be read).
  TDirBrowser();

  const std::string& Directory() const { return directory_; }
  const std::vector<engine::TDirListEntry>& Entries() const { return entries_; }

  // Re-reads the entries of the current directory.
  void Read();
  // Changes into `path` and raises OnChangeDir; false (and nothing else)
  // when it is not a directory that can be read.
  bool ChangeDir(const std::string& path);

  std::function<void(TDirBrowser& sender)> OnChangeDir;
  // The time given to entries without one; tests fix it.
  engine::TClock Clock = [] { return engine::Now(); };

  // The roots "Change Drive" offers: "/", the user's home and the mount
  // points a user picks (under /media, /mnt and /run/media), as read from
  // `mountTable` (the system's own when empty); each ends with "/".
  static std::vector<std::string> DriveRoots(const std::string& mountTable = {});

 private:
  std::string directory_;
  std::vector<engine::TDirListEntry> entries_;
};

// `path` made absolute against `base` (ending in "/") and normalised
// lexically: "." and ".." parts resolved, the result ending with "/".
std::string ResolveLocalPath(const std::string& base, const std::string& path);

}  // namespace drelm::client

#pragma once
// TDirCache: the remote listings seen in this session, by path, so that a
// directory visited before is shown again without a new listing. Paths are
// looked up without regard to letter case ("/pub" and "/PUB" share one
// entry). The lists are the cache's own copies; their addresses stay put
// until the entry is reset, evicted or the cache cleared. At most
// kMostCachedDirs paths and, after Trim, kMostCachedEntries entries in all
// are kept: the oldest goes first. Main thread only.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/dir_list_entry.h"

namespace drelm::client {

inline constexpr std::size_t kMostCachedDirs = 512;
inline constexpr std::size_t kMostCachedEntries = 2'000'000;

class TDirCache {
 public:
  using TEntries = std::vector<engine::TDirListEntry>;

  // The cached list of a path; nullptr when it was not listed.
  const TEntries* Find(const std::string& path) const;
  // The path's list, found or added, emptied for a new listing.
  TEntries& ResetEntry(const std::string& path);
  // Evicts the oldest lists but the one of `keep` while more than `most`
  // entries are cached.
  void Trim(const std::string& keep, std::size_t most = kMostCachedEntries);
  void Clear();
  std::size_t Count() const { return lists_.size(); }

 private:
  static std::string Key(const std::string& path);
  std::unordered_map<std::string, std::unique_ptr<TEntries>> lists_;
  std::deque<std::string> age_;  // keys, oldest first
};

}  // namespace drelm::client

/*
 * Keeps each remote listing on the heap under an upper-cased path key, and records the keys in
 * `age_` in the order they were first added. ResetEntry evicts from the front of `age_` when
 * kMostCachedDirs paths are held. Trim evicts the same way until the total number of entries fits,
 * skipping the path to keep.
 */
#include "client/dir_cache.h"

namespace drelm::client {

std::string TDirCache::Key(const std::string& path) {
  std::string key = path;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

const TDirCache::TEntries* TDirCache::Find(const std::string& path) const {
  const auto found = lists_.find(Key(path));
  return found == lists_.end() ? nullptr : found->second.get();
}

TDirCache::TEntries& TDirCache::ResetEntry(const std::string& path) {
  const std::string key = Key(path);
  auto found = lists_.find(key);
  // A path already cached keeps its place in `age_`: resetting it does not make it newer.
  if (found != lists_.end()) {
    found->second->clear();
    return *found->second;
  }
  while (lists_.size() >= kMostCachedDirs && !age_.empty()) {
    lists_.erase(age_.front());
    age_.pop_front();
  }
  age_.push_back(key);
  return *lists_.emplace(key, std::make_unique<TEntries>()).first->second;
}

void TDirCache::Trim(const std::string& keep, std::size_t most) {
  const std::string kept = Key(keep);
  std::size_t total = 0;
  for (const auto& [key, list] : lists_) total += list->size();
  for (auto oldest = age_.begin(); total > most && oldest != age_.end();) {
    // The kept path is skipped but stays in its place in the age order.
    if (*oldest == kept) {
      ++oldest;
      continue;
    }
    auto found = lists_.find(*oldest);
    total -= found->second->size();
    lists_.erase(found);
    oldest = age_.erase(oldest);
  }
}

void TDirCache::Clear() {
  lists_.clear();
  age_.clear();
}

}  // namespace drelm::client

/*
 * Implements key access over store files. CreateKey loads a root's file into a store, saves it at
 * once when the key is new, and passes that store to a TRegKey as its snapshot. SetValue changes
 * the snapshot and queues the value, and Close rereads the file, reapplies the queue and saves
 * once.
 */
#include "platform/registry.h"

#include "platform/registry_file.h"

namespace drelm::platform {

TRegKey::TRegKey(std::filesystem::path file, std::string key, TRegistryStore snapshot)
    : file_(std::move(file)), key_(std::move(key)), snapshot_(std::move(snapshot)) {}

TRegKey::~TRegKey() { Close(); }

bool TRegKey::SetValue(std::string_view name, TRegValue value) {
  if (!open_) return false;
  // The snapshot is updated as well, so QueryValue on this key sees the value before Close.
  snapshot_.SetValue(key_, name, value);
  pending_.emplace_back(std::string(name), std::move(value));
  return true;
}

std::optional<TRegValue> TRegKey::QueryValue(std::string_view name) const {
  return snapshot_.Value(key_, name);
}

bool TRegKey::Close(std::string* refusal) {
  if (!open_) return true;
  // Cleared before any file work, so after a failed Close neither a second Close nor the
  // destructor tries again; the queued values are then not written.
  open_ = false;
  if (pending_.empty()) return true;
  TRegistryStore current;
  if (!LoadStoreFile(file_, current, refusal)) return false;
  // Values are applied in the order they were set, so a name set twice ends with its last value.
  for (auto& [name, value] : pending_) current.SetValue(key_, name, std::move(value));
  pending_.clear();
  return SaveStoreFile(file_, current);
}

TRegistry::TRegistry() { files_[static_cast<std::size_t>(TRegRoot::CurrentUser)] = UserStoreFile(); }

void TRegistry::SetRootFile(TRegRoot root, std::filesystem::path file) {
  files_[static_cast<std::size_t>(root)] = std::move(file);
}

const std::filesystem::path& TRegistry::RootFile(TRegRoot root) const {
  return files_[static_cast<std::size_t>(root)];
}

std::unique_ptr<TRegKey> TRegistry::CreateKey(TRegRoot root, std::string_view key,
                                              std::string* refusal) const {
  const std::filesystem::path& file = RootFile(root);
  if (file.empty()) return nullptr;
  TRegistryStore store;
  if (!LoadStoreFile(file, store, refusal)) return nullptr;
  if (!store.HasKey(key)) {
    store.CreateKey(key);
    if (!SaveStoreFile(file, store)) return nullptr;
  }
  return std::make_unique<TRegKey>(file, std::string(key), std::move(store));
}

}  // namespace drelm::platform

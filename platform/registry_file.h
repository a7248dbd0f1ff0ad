#pragma once
// The file that holds a settings store (registry_store.h), and where the
// user's store lives.
//
// Reading is tolerant: a missing file is an empty store and damaged lines are
// skipped. A file larger than kMaxStoreFileBytes is refused whole: read only
// in part, it would be written back without its tail at the next save.
// Writing is atomic: the text goes to a temporary file in the same folder
// (mode 0600), is flushed to disk and renamed over the old file, so a failed
// write leaves the old file as it was. Main thread only.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/registry_store.h"

namespace drelm::platform {

inline constexpr std::size_t kMaxStoreFileBytes = std::size_t{16} * 1024 * 1024;

// The user's configuration folder: $DRELMFTP_CONFIG_DIR when set (tests use
// it), else $XDG_CONFIG_HOME/drelmftp when that is an absolute path, else
// ~/.config/drelmftp.
std::filesystem::path UserConfigFolder();
// The user's settings store: "settings.store" in that folder.
std::filesystem::path UserStoreFile();

// Reads the store from `file` into `store`. True also for a missing file
// (empty store); false when the file exists but cannot be read, or is larger
// than kMaxStoreFileBytes: `refusal` (when given) then takes the text that
// tells the user why their settings file is left alone.
bool LoadStoreFile(const std::filesystem::path& file, TRegistryStore& store, std::string* refusal = nullptr);
// Writes the store to `file` atomically, making the folder when it is missing.
// False when anything fails; the old file is then untouched.
bool SaveStoreFile(const std::filesystem::path& file, const TRegistryStore& store);

}  // namespace drelm::platform

#pragma once
// The registry operations the settings ask for: create or open a key below a
// root, store a value, query a value, close the key. Each root is one store
// file (registry_file.h); the current user's root is the user's store, the
// other roots have no file until one is given (opening a key there fails).
//
// An open key works on a copy of the store read when it was opened. Values
// stored through it are kept until Close, which reads the file again, applies
// them over what is there now and writes the file atomically once; so a pass
// over fifty values costs one write, and a value another process stored in
// the meantime under another name survives. Main thread only.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry_store.h"

namespace drelm::platform {

enum class TRegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

class TRegKey {
 public:
  TRegKey(std::filesystem::path file, std::string key, TRegistryStore snapshot);
  // Closes the key; a failure to write is lost here, so call Close to learn it.
  ~TRegKey();
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;

  const std::string& Path() const { return key_; }
  // Stores one value (written at Close). False once the key is closed.
  bool SetValue(std::string_view name, TRegValue value);
  // The value's type and bytes; nothing when it is absent.
  std::optional<TRegValue> QueryValue(std::string_view name) const;
  // Writes the stored values. False when the file could not be read or
  // written; the old file is then untouched, and `refusal` (when given)
  // takes the text of a file refused as too large. Closing again does
  // nothing and returns true.
  bool Close(std::string* refusal = nullptr);

 private:
  std::filesystem::path file_;
  std::string key_;
  TRegistryStore snapshot_;
  std::vector<std::pair<std::string, TRegValue>> pending_;
  bool open_ = true;
};

class TRegistry {
 public:
  // The current user's root is UserStoreFile() (read at construction).
  TRegistry();

  void SetRootFile(TRegRoot root, std::filesystem::path file);
  const std::filesystem::path& RootFile(TRegRoot root) const;

  // Opens the key, creating it (and writing the file at once) when it is
  // missing. Nothing when the root has no file, the file cannot be read (or
  // is refused as too large: `refusal`, when given, takes why), or a new key
  // cannot be written.
  std::unique_ptr<TRegKey> CreateKey(TRegRoot root, std::string_view key,
                                     std::string* refusal = nullptr) const;

 private:
  std::array<std::filesystem::path, 4> files_;
};

}  // namespace drelm::platform

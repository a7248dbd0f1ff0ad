/*
 * Locates the user's settings store and moves it between disk and TRegistryStore. LoadStoreFile
 * reads the whole file under a size cap and parses it, and SaveStoreFile serializes the store and
 * hands the text to ReplaceWholeFile.
 */
#include "platform/registry_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/whole_file.h"

namespace drelm::platform {

namespace {

std::filesystem::path HomeFolder() {
  // An empty HOME counts as unset; the password database entry comes next, then the root folder.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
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
  std::string text;
  switch (ReadWholeFile(file, kMaxStoreFileBytes, text)) {
    case TReadWhole::Missing:
      // A fresh store is assigned rather than keeping the caller's contents, so a missing file
      // always gives an empty store.
      store = TRegistryStore();
      return true;
    case TReadWhole::Failed:
      return false;
    case TReadWhole::TooLarge:
      if (refusal != nullptr) {
        *refusal =
            "The settings file \"" + file.string() + "\" is larger than " +
            std::to_string(kMaxStoreFileBytes / (std::size_t{1024} * 1024)) +
            " MiB. It was not read and is left as it is; the settings are not saved while it is that large.";
      }
      return false;
    case TReadWhole::Read:
      break;
  }
  store = ParseStore(text);
  return true;
}

bool SaveStoreFile(const std::filesystem::path& file, const TRegistryStore& store) {
  // The mode allows only the owner to read and write.
  return ReplaceWholeFile(file, SerializeStore(store), S_IRUSR | S_IWUSR);
}

}  // namespace drelm::platform

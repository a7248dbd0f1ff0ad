/*
 * Builds the set of paths the setup programs use, either all below one given root or, by default,
 * from the user's environment; only paths are joined, and nothing here touches the disk.
 */
#include "setup/setup_places.h"

#include <cstdlib>

namespace drelm::setup {

namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable, or a relative value such as "tmp", counts as not set, so only absolute
  // paths are ever used.
  if (!value || *value != '/') return {};
  return value;
}

}  // namespace

TSetupPlaces SetupPlacesUnder(const std::filesystem::path& root) {
  TSetupPlaces places;
  places.ProgramFilesDir = root / "opt";
  places.WindowsDir = root / "windows";
  places.MachineStoreFile = root / "machine.store";
  places.ApplicationsDir = root / "applications";
  places.PendingDeletionFile = root / "pending-deletions";
  places.LockFile = root / "installer.lock";
  return places;
}

TSetupPlaces DefaultSetupPlaces() {
  const std::filesystem::path root = AbsoluteFromEnvironment("DRELM_SETUP_ROOT");
  if (!root.empty()) return SetupPlacesUnder(root);
  std::filesystem::path home = AbsoluteFromEnvironment("HOME");
  // Without a usable HOME the user folders land under the root, as in /.local/opt and
  // /.local/share.
  if (home.empty()) home = "/";
  std::filesystem::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) data = home / ".local" / "share";
  TSetupPlaces places;
  places.ProgramFilesDir = home / ".local" / "opt";
  // With HOME /home/u and no XDG_DATA_HOME this is /home/u/.local/share/drelm-setup, which holds
  // bin, the store, the deletions list and the lock.
  const std::filesystem::path area = data / "drelm-setup";
  places.WindowsDir = area / "bin";
  places.MachineStoreFile = area / "machine.store";
  places.ApplicationsDir = data / "applications";
  places.PendingDeletionFile = area / "pending-deletions";
  places.LockFile = area / "installer.lock";
  return places;
}

}  // namespace drelm::setup

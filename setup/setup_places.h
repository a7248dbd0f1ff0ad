#pragma once
// Where the setup program and the uninstaller put what is not inside the
// installed folder. These stand in for the Windows folders and the machine's
// registry:
//   ProgramFilesDir      the proposed parent of the destination ("Program Files")
//   WindowsDir           where the uninstaller program is copied (the Windows directory)
//   MachineStoreFile     the machine-level store that holds the uninstall registrations
//   ApplicationsDir      the freedesktop applications folder (the Start menu)
//   PendingDeletionFile  files to delete at the next run of the setup programs
//   LockFile             held while the setup program runs, so only one runs
#include <filesystem>

namespace drelm::setup {

struct TSetupPlaces {
  std::filesystem::path ProgramFilesDir;
  std::filesystem::path WindowsDir;
  std::filesystem::path MachineStoreFile;
  std::filesystem::path ApplicationsDir;
  std::filesystem::path PendingDeletionFile;
  std::filesystem::path LockFile;
};

// The places under one root folder (tests and scripted installs use it):
// root/opt, root/windows, root/machine.store, root/applications,
// root/pending-deletions, root/installer.lock.
TSetupPlaces SetupPlacesUnder(const std::filesystem::path& root);

// $DRELM_SETUP_ROOT when it is set to an absolute path: SetupPlacesUnder it.
// Otherwise the user's own folders: ~/.local/opt for programs, the setup data
// area $XDG_DATA_HOME/drelm-setup (~/.local/share/drelm-setup) for the
// uninstaller, the store, the pending deletions and the lock, and
// $XDG_DATA_HOME/applications for desktop entries.
TSetupPlaces DefaultSetupPlaces();

}  // namespace drelm::setup

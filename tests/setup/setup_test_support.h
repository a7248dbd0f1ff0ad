#pragma once
// Helpers of the setup tests: the folder of real archives, a listing of a
// folder tree to compare before and after, and a setup folder to install from.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/setup/archive_maker.h"
#include "tests/support/temp_folder.h"

namespace drelm::setup::testing {

// The folder of real archives: $DRELM_ARCHIVE_FIXTURES, else the place beside
// the repository; empty when it is absent.
inline std::filesystem::path FixtureFolder() {
#ifdef DRELM_ARCHIVE_FIXTURES_DEFAULT
  const char* given = std::getenv("DRELM_ARCHIVE_FIXTURES");
  std::filesystem::path folder = given && *given ? given : DRELM_ARCHIVE_FIXTURES_DEFAULT;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return folder;
#endif
  return {};
}

// Every path below the folder with its kind and, for files, its content:
// what an install followed by an uninstall must leave as it found.
inline std::map<std::string, std::string> TreeListing(const std::filesystem::path& folder) {
  std::map<std::string, std::string> listing;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path path = it->path();
    const std::string relative = std::filesystem::relative(path, folder).string();
    struct stat info {};
    lstat(path.c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      listing[relative] = "folder";
    } else if (S_ISLNK(info.st_mode)) {
      listing[relative] = "link -> " + std::filesystem::read_symlink(path).string();
    } else {
      // Short contents as they are, long ones by size and a checksum.
      const std::string content = drelm::testing::ReadFile(path);
      if (content.size() <= 64) {
        listing[relative] = "file: " + content;
      } else {
        std::uint64_t sum = 1469598103934665603ull;
        for (const char c : content) sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        listing[relative] = "file of " + std::to_string(content.size()) + " bytes, " + std::to_string(sum);
      }
    }
  }
  return listing;
}

// A setup folder: SETUP.INI, SETUP.DAT, SETUP.RAR (a tar.gz made of
// `entries`) and SETUP.UNI (a small stand-in program file).
inline void MakeSetupFolder(const std::filesystem::path& folder, const std::vector<TMadeEntry>& entries,
                            const std::string& ini) {
  drelm::testing::MakeFolder(folder);
  drelm::testing::WriteFile(folder / "SETUP.INI", ini);
  drelm::testing::WriteFile(folder / "SETUP.DAT", "Welcome to the test application.\n");
  drelm::testing::WriteFile(folder / "SETUP.UNI", "#!/bin/sh\nexit 0\n");
  MakeArchive(folder / "SETUP.RAR", entries);
}

inline const char* kTestIni =
    "[Setup]\n"
    "AppName=TestApp\n"
    "AppVersion=1.2\n"
    "FolderName=TestApp\n"
    "MainExe=bin/testapp\n"
    "Icon=share/testapp.svg\n"
    "[Uninstall]\n"
    "files=1\n"
    "file1=settings.txt\n";

inline std::vector<TMadeEntry> TestAppEntries() {
  return {
      {"bin/", TMadeKind::Folder, "", 0755},
      {"bin/testapp", TMadeKind::File, "#!/bin/sh\necho hello\n", 0755},
      {"share/testapp.svg", TMadeKind::File, "<svg/>", 0644},
      {"share/doc/readme.txt", TMadeKind::File, std::string(200000, 'r'), 0644},
      {"README", TMadeKind::File, "read me", 0644},
  };
}

}  // namespace drelm::setup::testing

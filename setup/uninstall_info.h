#pragma once
// The uninstall file: what the setup program put on the machine, so that the
// uninstaller can take it away again. A text file in the installed folder,
// every line ended by CR LF, every line a keyword field of 11 characters
// followed by the value:
//   "TARGETDIR: " the installed folder, absolute, ending in "/"
//   "APPNAME:   " the application's name
//   "DIR:       " a folder to remove
//   "FIL:       " a file to remove
// The first line is the folder and the second the name, by position; from
// the third on, the first character decides ("D" folder, "F" file) and other
// lines are ignored.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::setup {

// The file's name in the installed folder: a dot-file, hidden as the desktop
// hides such files.
inline constexpr std::string_view kUninstallFileName = ".uninstall.uif";
inline constexpr std::size_t kMaxUninstallFileBytes = std::size_t{16} * 1024 * 1024;

enum class TUninstallLineKind { Directory, File };

struct TUninstallLine {
  TUninstallLineKind Kind;
  std::string Path;
  bool operator==(const TUninstallLine&) const = default;
};

struct TUninstallInfo {
  std::string TargetDir;
  std::string AppName;
  std::vector<TUninstallLine> Lines;
  // A value longer than kMaxRecordedPathBytes was found: such a line is not
  // taken (cut short it could name another file).
  bool HasOverlongLine = false;
};

// The file's text.
std::string FormatUninstallInfo(const TUninstallInfo& info);
// Reads the text with the rules above.
TUninstallInfo ParseUninstallInfo(std::string_view text);

// Writes the file atomically (mode 0600). False when it cannot be written.
bool SaveUninstallInfo(const std::filesystem::path& file, const TUninstallInfo& info);

}  // namespace drelm::setup

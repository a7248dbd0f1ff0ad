#pragma once
// What lies beside the setup program: the setup description "SETUP.INI", the
// text of the first page "SETUP.DAT", the archive "SETUP.RAR" (any format the
// archive layer reads) and the uninstaller "SETUP.UNI".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::setup {

inline constexpr std::string_view kSetupIniName = "SETUP.INI";
inline constexpr std::string_view kSetupTextName = "SETUP.DAT";
inline constexpr std::string_view kSetupArchiveName = "SETUP.RAR";
inline constexpr std::string_view kSetupUninstallerName = "SETUP.UNI";
// The uninstaller's name in the Windows directory stand-in.
inline constexpr std::string_view kUninstallerName = "eraser";
// Most extra files one setup description may name.
inline constexpr int kMaxExtraFiles = 10000;

struct TSetupDescription {
  std::string AppName;
  std::string AppVersion;
  std::string FolderName;
  std::string MainExe;
  std::string Icon;  // our own key: an icon file relative to the installed folder
  // "file1" ... "fileN" of section "Uninstall", in order.
  std::vector<std::string> ExtraFiles;
};

// Reads SETUP.INI from the folder. Nothing when the file cannot be read or
// names no usable AppName: the setup cannot go on.
std::optional<TSetupDescription> ReadSetupDescription(const std::filesystem::path& source_dir);

// The text of SETUP.DAT (at most 1 MiB); nothing when it cannot be read.
std::optional<std::string> ReadSetupText(const std::filesystem::path& source_dir);

// The application's caption: "%s %s" of AppName and AppVersion.
std::string CaptionOf(const TSetupDescription& description);

}  // namespace drelm::setup

#pragma once
// The menu entry of an installed program: a freedesktop ".desktop" file in
// the user's applications folder, named after the setup's folder name.
#include <optional>
#include <string>
#include <vector>

namespace drelm::setup {

struct TDesktopEntry {
  std::string Name;              // shown in the menu
  std::string Comment;           // the tooltip
  std::string Program;           // absolute path of the program to start
  std::string WorkingDirectory;  // absolute
  std::string Icon;              // absolute path of an icon file, or a theme icon name
  // The uninstaller's command (program and arguments), offered as the
  // entry's action "Uninstall"; none when empty.
  std::vector<std::string> Uninstall;
};

// The file's text; nothing when a field holds a control byte.
std::optional<std::string> DesktopEntryText(const TDesktopEntry& entry);

// The file name for a folder name ("DrelmFTP" -> "DrelmFTP.desktop"); nothing
// when the folder name cannot be a file name ("/", ".", "..", control bytes).
std::optional<std::string> DesktopFileName(const std::string& folder_name);

}  // namespace drelm::setup

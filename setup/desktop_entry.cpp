/*
 * Builds the text of a freedesktop desktop entry and its file name. Control bytes are refused
 * outright. Every value is escaped as a string value, and command arguments are first quoted and
 * escaped under the Exec rules.
 */
#include "setup/desktop_entry.h"

#include <string_view>

namespace drelm::setup {

namespace {

// A line feed or other control byte inside a value would break the one-key-per-line format, so
// such fields are refused.
bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// A value of type string: backslash escaped.
std::string StringValue(std::string_view text) {
  // Only the backslash is escaped here: a\b becomes a\\b.
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// One argument of Exec: in double quotes, with the characters that the quoting
// rules reserve escaped, "%" doubled, then escaped again as a string value.
std::string ExecArgument(std::string_view text) {
  // Example: a path x"y%z becomes "x\"y%%z", and the string-value pass then doubles its backslash,
  // giving "x\\"y%%z".
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return StringValue(quoted);
}

}  // namespace

// Nothing is written when any of these five fields is refused.
std::optional<std::string> DesktopEntryText(const TDesktopEntry& entry) {
  for (const std::string* field :
       {&entry.Name, &entry.Comment, &entry.Program, &entry.WorkingDirectory, &entry.Icon}) {
    if (HasControlByte(*field)) return std::nullopt;
  }
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + StringValue(entry.Name) + "\n";
  // Comment and Icon lines are left out entirely when empty.
  if (!entry.Comment.empty()) text += "Comment=" + StringValue(entry.Comment) + "\n";
  text += "Exec=" + ExecArgument(entry.Program) + "\n";
  text += "Path=" + StringValue(entry.WorkingDirectory) + "\n";
  if (!entry.Icon.empty()) text += "Icon=" + StringValue(entry.Icon) + "\n";
  text += "Terminal=false\n";
  text += "Categories=Network;FileTransfer;\n";
  if (!entry.Uninstall.empty()) {
    // The action's arguments are each quoted separately and joined by single spaces.
    text += "Actions=Uninstall;\n\n[Desktop Action Uninstall]\nName=Uninstall\nExec=";
    for (std::size_t i = 0; i < entry.Uninstall.size(); ++i)
      text += (i ? " " : "") + ExecArgument(entry.Uninstall[i]);
    text += "\n";
  }
  return text;
}

std::optional<std::string> DesktopFileName(const std::string& folder_name) {
  // A slash would make the name a path, and "." or ".." would name folders. The 200-byte limit
  // keeps the name, plus the 8 bytes of ".desktop", within common file name limits.
  if (folder_name.empty() || folder_name == "." || folder_name == ".." ||
      folder_name.find('/') != std::string::npos || HasControlByte(folder_name) || folder_name.size() > 200)
    return std::nullopt;
  return folder_name + ".desktop";
}

}  // namespace drelm::setup

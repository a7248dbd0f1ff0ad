/*
 * Writes and reads the uninstall file's fixed-column text. Each line is a keyword padded to a
 * fixed width followed by the value. Parsing ignores the keyword, taking the first two lines by
 * position and later lines by their first character.
 */
#include "setup/uninstall_info.h"

#include "setup/atomic_file.h"
#include "setup/entry_path.h"

namespace drelm::setup {

namespace {

// The value starts at this column; every keyword written must be at most this long.
constexpr std::size_t kKeywordWidth = 11;

void AppendLine(std::string& text, std::string_view keyword, std::string_view value) {
  text += keyword;
  // Pads to the column: "DIR:" (4 characters) gets 7 spaces and "TARGETDIR:" (10) gets 1.
  text.append(kKeywordWidth - keyword.size(), ' ');
  text += value;
  text += "\r\n";
}

}  // namespace

std::string FormatUninstallInfo(const TUninstallInfo& info) {
  std::string text;
  AppendLine(text, "TARGETDIR:", info.TargetDir);
  AppendLine(text, "APPNAME:", info.AppName);
  for (const TUninstallLine& line : info.Lines)
    AppendLine(text, line.Kind == TUninstallLineKind::Directory ? "DIR:" : "FIL:", line.Path);
  return text;
}

TUninstallInfo ParseUninstallInfo(std::string_view text) {
  TUninstallInfo info;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Accepts both CR LF and bare LF line endings.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    const std::string_view value =
        line.size() > kKeywordWidth ? line.substr(kKeywordWidth) : std::string_view();
    if (value.size() > kMaxRecordedPathBytes) {
      info.HasOverlongLine = true;
      // The skipped line still counts toward the position, so an overlong first line leaves
      // TargetDir empty.
      continue;
    }
    if (number == 1) {
      info.TargetDir = value;
    } else if (number == 2) {
      info.AppName = value;
    } else if (!line.empty() && (line.front() == 'D' || line.front() == 'F')) {
      info.Lines.push_back({line.front() == 'D' ? TUninstallLineKind::Directory : TUninstallLineKind::File,
                            std::string(value)});
    }
  }
  return info;
}

bool SaveUninstallInfo(const std::filesystem::path& file, const TUninstallInfo& info) {
  return WriteFileAtomically(file, FormatUninstallInfo(info), 0600);
}

}  // namespace drelm::setup

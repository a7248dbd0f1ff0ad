/*
 * Reads, edits and rewrites the desktop's recently-used bookmark list as plain text, without an
 * XML parser. WithRecentFiles requires that the list declare both namespaces and end with the
 * closing list tag. It removes any earlier entry for each file by searching for its exact href
 * text, then inserts the new entries just before that closing tag. AddRecentFiles wraps this with
 * a size-limited read and a whole-file replacement that keeps the existing permissions.
 */
#include "platform/recent_files.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/file_uri.h"
#include "platform/whole_file.h"

namespace drelm::platform {

namespace {

constexpr std::string_view kBookmarkNamespace =
    "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"";
constexpr std::string_view kMimeNamespace =
    "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"";
constexpr std::string_view kListEnd = "</xbel>";
constexpr std::string_view kEntryEnd = "</bookmark>";

std::string EmptyList() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n      " +
         std::string(kBookmarkNamespace) + "\n      " + std::string(kMimeNamespace) + "\n>\n" +
         std::string(kListEnd) + "\n";
}

// Escapes the five XML special characters; only the app's Name and Exec pass through here, while
// the URI is inserted as FileUriOfPath returns it.
std::string AttributeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

std::string TimeText(std::time_t now) {
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[40];
  // The time is written in UTC with the microseconds fixed at zero; for a four-digit year the text
  // is 27 characters, well within the 40-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return text;
}

std::string EntryText(const std::string& uri, const TRecentFilesApp& app, const std::string& when) {
  const std::string stamp = "\"" + when + "\"";
  // added, modified and visited share one stamp and count is 1, because each entry is written
  // fresh and replaces any earlier one.
  return "  <bookmark href=\"" + uri + "\" added=" + stamp + " modified=" + stamp + " visited=" + stamp +
         ">\n"
         "    <info>\n"
         "      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"application/octet-stream\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"" +
         AttributeText(app.Name) + "\" exec=\"" + AttributeText("'" + app.Exec + "'") +
         "\" modified=" + stamp +
         " count=\"1\"/>\n"
         "        </bookmark:applications>\n"
         "      </metadata>\n"
         "    </info>\n"
         "  </bookmark>\n";
}

// Takes out the entry of `uri`, with the line it stands on; false when it
// has no end.
bool RemoveEntry(std::string& list, const std::string& uri) {
  // The match is on this exact text, the double quote included; an entry whose href is written
  // differently is not found and stays in the list.
  const std::string start = "<bookmark href=\"" + uri + "\"";
  std::size_t at = list.find(start);
  // A file with no entry yet counts as success: there is nothing to remove.
  if (at == std::string::npos) return true;
  const std::size_t end = list.find(kEntryEnd, at);
  if (end == std::string::npos) return false;
  std::size_t from = at;
  while (from > 0 && (list[from - 1] == ' ' || list[from - 1] == '\t')) --from;
  std::size_t to = end + kEntryEnd.size();
  if (to < list.size() && list[to] == '\n') ++to;
  list.erase(from, to - from);
  return true;
}

}  // namespace

std::filesystem::path RecentFilesPath() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return std::filesystem::path(data) / "recently-used.xbel";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "share" / "recently-used.xbel";
  return {};
}

std::optional<std::string> WithRecentFiles(std::string_view xbel, const std::vector<std::string>& paths,
                                           const TRecentFilesApp& app, std::time_t now) {
  // Empty or whitespace-only input becomes a fresh skeleton list, which then passes the namespace
  // check below.
  std::string list =
      xbel.find_first_not_of(" \t\r\n") == std::string_view::npos ? EmptyList() : std::string(xbel);
  // Entries use both name spaces; a list that does not declare them, or
  // whose last tag is not the list's end, is no list we may add to.
  if (list.find(kBookmarkNamespace) == std::string::npos || list.find(kMimeNamespace) == std::string::npos)
    return std::nullopt;
  const std::string when = TimeText(now);
  std::string added;
  for (const std::string& path : paths) {
    // Relative and empty paths are skipped without failing the call.
    if (path.empty() || path.front() != '/') continue;
    const std::string uri = FileUriOfPath(path);
    if (!RemoveEntry(list, uri)) return std::nullopt;
    // Removing from `added` as well means a path given twice yields a single entry.
    if (!RemoveEntry(added, uri)) return std::nullopt;
    added += EntryText(uri, app, when);
  }
  const std::size_t end = list.rfind(kListEnd);
  // Anything other than whitespace after the last closing list tag makes the list unacceptable.
  if (end == std::string::npos ||
      list.find_first_not_of(" \t\r\n", end + kListEnd.size()) != std::string::npos)
    return std::nullopt;
  // Inserting right before the closing tag places the new entries after all existing ones.
  list.insert(end, added);
  return list;
}

bool AddRecentFiles(const std::filesystem::path& file, const std::vector<std::string>& paths,
                    const TRecentFilesApp& app, std::time_t now, std::string& error) {
  std::string text;
  // A missing file leaves `text` empty, which WithRecentFiles turns into a new list.
  switch (ReadWholeFile(file, kMostRecentFilesBytes, text)) {
    case TReadWhole::Failed:
      error = "cannot read " + file.string();
      return false;
    case TReadWhole::TooLarge:
      error = file.string() + " is too large";
      return false;
    case TReadWhole::Missing:
    case TReadWhole::Read:
      break;
  }
  const std::optional<std::string> list = WithRecentFiles(text, paths, app, now);
  if (!list) {
    error = file.string() + " is not a list of recent files";
    return false;
  }
  // The list keeps the permissions it has; a new one is the user's alone.
  struct stat info {};
  // Masking with 07777 keeps the permission and special bits of an existing list; a new one gets
  // owner read and write only (0600).
  const mode_t mode = stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : (S_IRUSR | S_IWUSR);
  if (!ReplaceWholeFile(file, *list, mode)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace drelm::platform

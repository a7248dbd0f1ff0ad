#pragma once
// Local paths from the file URLs that the desktop's file manager hands over
// when files are dropped on a window (a text/uri-list). The list comes from
// another program and is taken as hostile: only file: URLs of this machine
// count, percent escapes are decoded strictly, and a path that would hold
// NUL, CR or LF, that is not absolute or that is longer than a path can be
// is refused. The other way, a path becomes a file URL for lists that
// other programs read. Plain functions; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::platform {

// The longest local path taken from a URL, and the most paths one list gives.
inline constexpr std::size_t kMostUriPathBytes = 4096;
inline constexpr std::size_t kMostUriListPaths = 100000;

// "file:///path", "file://localhost/path", "file://<localHost>/path" (host
// names without regard to case) and "file:/path" give the decoded path;
// anything else gives none.
std::optional<std::string> LocalPathOfFileUri(std::string_view uri, std::string_view localHost);

// The file URL of an absolute local path: every byte but the unreserved
// characters and "/" percent-escaped (upper-case hex), so that any bytes of
// a name give a valid URL.
std::string FileUriOfPath(std::string_view path);

// The paths of a text/uri-list in its order: one URL a line (CR LF or LF),
// comment lines ("#") and empty lines skipped, URLs that give no local path
// left out, at most kMostUriListPaths.
std::vector<std::string> LocalPathsOfUriList(std::string_view list, std::string_view localHost);

}  // namespace drelm::platform

/*
 * LocalPathOfFileUri checks the scheme and host, then DecodedPath unescapes and checks the path
 * byte by byte; LocalPathsOfUriList runs each line of a list through it, and FileUriOfPath goes
 * the other way.
 */
#include "platform/file_uri.h"

#include <algorithm>
#include <cctype>

namespace drelm::platform {

namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded path; none for a broken escape, a character a path must not
// hold, or a path that is too long.
std::optional<std::string> DecodedPath(std::string_view encoded) {
  std::string path;
  path.reserve(std::min(encoded.size(), kMostUriPathBytes));
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    // A query or a fragment names no file; a file manager escapes these.
    if (c == '?' || c == '#') return std::nullopt;
    if (c == '%') {
      // The escape needs two more characters: "%4" at the end of "/a%4" is refused, while "%41"
      // becomes "A".
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = HexValue(encoded[i + 1]);
      const int low = HexValue(encoded[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // The check runs after decoding, so both raw and escaped NUL, CR and LF are refused.
    if (c == '\0' || c == '\r' || c == '\n') return std::nullopt;
    // Checked before each byte is added, so a path of exactly kMostUriPathBytes bytes passes and
    // one more byte refuses it.
    if (path.size() == kMostUriPathBytes) return std::nullopt;
    path.push_back(c);
  }
  return path;
}

}  // namespace

std::optional<std::string> LocalPathOfFileUri(std::string_view uri, std::string_view localHost) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !SameTextIgnoringCase(uri.substr(0, kScheme.size()), kScheme))
    return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !SameTextIgnoringCase(host, "localhost") &&
        (localHost.empty() || !SameTextIgnoringCase(host, localHost)))
      return std::nullopt;
    rest.remove_prefix(slash);
  }
  // After the host, or straight after "file:", the path must be absolute; "file:x" is refused.
  if (!rest.starts_with('/')) return std::nullopt;
  return DecodedPath(rest);
}

std::string FileUriOfPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 15]);
    }
  }
  return uri;
}

std::vector<std::string> LocalPathsOfUriList(std::string_view list, std::string_view localHost) {
  std::vector<std::string> paths;
  while (!list.empty() && paths.size() < kMostUriListPaths) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // With no LF left, the whole rest is the last line, and the list empties.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<std::string> path = LocalPathOfFileUri(line, localHost))
      paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace drelm::platform

/*
 * Checks untrusted relative names before they are used below an install folder. It splits them on
 * "/", rejects absolute, climbing or control-byte names, and follows symbolic-link targets on
 * paper only. On disk it uses lstat so that no link is followed, and it also maps absolute paths
 * back to names below a root.
 */
#include "setup/entry_path.h"

#include <sys/stat.h>

#include <vector>

namespace drelm::setup {

namespace {

// The parts between "/", without empty and "." parts.
std::vector<std::string_view> Parts(std::string_view path) {
  // Example: "a//./b/" gives {a, b}, and "./" gives nothing.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

std::optional<std::string> SafeEntryName(std::string_view name, std::string* why) {
  const auto refuse = [why](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (name.size() > kMaxEntryNameBytes) return refuse("the name is too long");
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return refuse("the name holds a control character");
  }
  // The leading slash is checked here because Parts would silently drop it.
  if (!name.empty() && name.front() == '/') return refuse("the name is an absolute path");
  std::string result;
  for (const std::string_view part : Parts(name)) {
    // Normalization example: "a/./b/" becomes "a/b", and "./" becomes the empty name for the
    // folder itself.
    if (part == "..") return refuse("the name leads out of the folder with \"..\"");
    if (!result.empty()) result += '/';
    result += part;
  }
  return result;
}

// Resolves the target on paper from the link's folder. For entry "a/l" the walk starts at {a};
// target "../b" ends at {b}, which is inside, while "../../x" runs out of parts and is refused.
bool LinkStaysInside(std::string_view entry, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string_view> where = Parts(entry);
  if (!where.empty()) where.pop_back();  // the link's own name
  for (const std::string_view part : Parts(target)) {
    if (part == "..") {
      if (where.empty()) return false;
      where.pop_back();
    } else {
      where.push_back(part);
    }
  }
  return true;
}

bool PathCrossesLink(const std::string& root, std::string_view relative) {
  std::vector<std::string_view> parts = Parts(relative);
  if (!parts.empty()) parts.pop_back();
  std::string path = WithoutTrailingSlash(root);
  for (const std::string_view part : parts) {
    if (path != "/") path += '/';
    path += part;
    struct stat info {};
    // lstat does not follow links, so a link met on the way is seen as itself and not as what it
    // points to.
    if (lstat(path.c_str(), &info) != 0) return false;  // not there yet: nothing below exists either
    // Anything other than a folder counts, including a symbolic link or a plain file.
    if (!S_ISDIR(info.st_mode)) return true;
  }
  return false;
}

std::optional<std::string> RelativeBelow(std::string_view path, std::string_view root) {
  if (root.empty() || root.front() != '/') return std::nullopt;
  // The trailing slash keeps "/opt/ab/x" from matching the root "/opt/a".
  const std::string prefix = WithTrailingSlash(std::string(root));
  // A path equal to the root plus "/" is too short to pass, so the root itself yields nothing.
  if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::optional<std::string> relative = SafeEntryName(path.substr(prefix.size()));
  if (!relative || relative->empty()) return std::nullopt;
  return relative;
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace drelm::setup

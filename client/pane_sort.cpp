/*
 * Orders pane rows. Each entry gets an icon from its kind and extension, ListingOrder puts
 * directory icons first, and SortOrder stable-sorts the row indexes with CompareRows. The sort
 * code's absolute value picks name, size or date, and a negative code reverses the order. ".."
 * stays first, and with dirsFirst, directories stay ahead of files in either direction.
 */
#include "client/pane_sort.h"

#include <algorithm>

namespace drelm::client {

namespace {

// Only ASCII a to z is upper-cased; other bytes, including those of UTF-8 characters, are compared
// unchanged.
unsigned char Upper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// The captions upper-cased and compared as plain bytes, without copies.
int CompareNames(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = Upper(a[i]);
    const unsigned char y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A name that is a prefix of the other sorts first: "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::string IconExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  // At most the dot and three characters are kept: "x.html" gives ".HTM", and a name ending in a
  // dot gives ".".
  std::string extension = name.substr(dot, 4);
  for (char& c : extension) c = static_cast<char>(Upper(c));
  return extension;
}

int EntryIcon(const engine::TDirListEntry& entry) {
  // ".." gets its own icon, which CompareRows uses to keep it on top.
  if (entry.Kind == engine::dkDirectory) return entry.Name == ".." ? kIconParent : kIconDirectory;
  if (entry.Kind == engine::dkLink) return kIconLink;
  const std::string extension = IconExtension(entry.Name);
  if (extension == ".NFO" || extension == ".DIZ" || extension == ".TXT" || extension == ".DOC")
    return kIconText;
  if (extension == ".RAR" || extension == ".ZIP") return kIconArchive;
  return kIconFile;
}

std::vector<int> ListingOrder(std::span<const engine::TDirListEntry> entries, std::span<const int> icons) {
  std::vector<int> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (IsDirectoryIcon(icons[i])) order.push_back(static_cast<int>(i));
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!IsDirectoryIcon(icons[i])) order.push_back(static_cast<int>(i));
  return order;
}

int CompareRows(const engine::TDirListEntry& a, int iconA, const engine::TDirListEntry& b, int iconB,
                int sortCode, bool dirsFirst) {
  // ".." stays on top whatever the order.
  if (iconA == kIconParent) return iconB == kIconParent ? 0 : -1;
  if (iconB == kIconParent) return 1;
  int result = 0;
  switch (sortCode < 0 ? -sortCode : sortCode) {
    case kSortName:
      result = CompareNames(a.Name, b.Name);
      break;
    case kSortSize:
      result = Sign(a.Size, b.Size);
      break;
    case kSortDate:
      result = Sign(a.Date, b.Date);
      break;
    default:
      result = 0;
  }
  // The directory test comes after the key and before the sign flip, so a reversed sort still
  // lists directories first.
  if (dirsFirst) {
    const bool dirA = IsDirectoryIcon(iconA);
    const bool dirB = IsDirectoryIcon(iconB);
    if (dirA && !dirB) return -1;
    if (dirB && !dirA) return 1;
  }
  return sortCode < 0 ? -result : result;
}

void SortOrder(std::vector<int>& order, std::span<const engine::TDirListEntry> entries,
               std::span<const int> icons, int sortCode, bool dirsFirst) {
  // A stable sort keeps rows that compare equal, as all rows do under an unknown sort code, in
  // their current order.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const auto i = static_cast<std::size_t>(x);
    const auto k = static_cast<std::size_t>(y);
    return CompareRows(entries[i], icons[i], entries[k], icons[k], sortCode, dirsFirst) < 0;
  });
}

}  // namespace drelm::client

#pragma once
// The order of a file pane: the icon that tells a row's kind, the
// arrangement a fresh listing gets (directories and links first, each group
// in listing order), and the sort by name, size or date with ".." always on
// top and directories optionally kept in front. Orders are index vectors
// into the entries, so that sorting moves no names. Pure functions; any thread.
#include <span>
#include <vector>

#include "engine/dir_list_entry.h"

namespace drelm::client {

// Icons of the window's file image list. 0 to 2 mark directory-like rows.
inline constexpr int kIconParent = 0;
inline constexpr int kIconLink = 1;
inline constexpr int kIconDirectory = 2;
inline constexpr int kIconFile = 3;
inline constexpr int kIconText = 4;
inline constexpr int kIconArchive = 9;
inline constexpr int kFirstFileIcon = 3;

// Sort codes: 0 unsorted, 1 name, 2 size, 3 date; negative for descending.
inline constexpr int kSortNone = 0;
inline constexpr int kSortName = 1;
inline constexpr int kSortSize = 2;
inline constexpr int kSortDate = 3;

// The icon of an entry: ".." 0, other directory 2, link 1; a file by its
// extension (from the last ".", upper case, cut to four characters).
int EntryIcon(const engine::TDirListEntry& entry);
inline bool IsDirectoryIcon(int icon) { return icon >= 0 && icon < kFirstFileIcon; }
// The extension as the icon rule reads it: from the last ".", upper case,
// at most four characters (dot included); empty without a ".".
std::string IconExtension(const std::string& name);

// Directories and links first, then files, each group in listing order.
std::vector<int> ListingOrder(std::span<const engine::TDirListEntry> entries, std::span<const int> icons);

// Compares two rows as the pane does: negative, zero or positive.
int CompareRows(const engine::TDirListEntry& a, int iconA, const engine::TDirListEntry& b, int iconB,
                int sortCode, bool dirsFirst);

// Sorts `order` (indexes into entries and icons) for the sort code. Stable:
// rows that compare equal keep their order. O(n log n).
void SortOrder(std::vector<int>& order, std::span<const engine::TDirListEntry> entries,
               std::span<const int> icons, int sortCode, bool dirsFirst);

}  // namespace drelm::client

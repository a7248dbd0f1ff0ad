#pragma once
// Names that come from an archive or from an uninstall file are untrusted.
// These checks decide whether such a name may be used below the installed
// folder: never absolute, never climbing out with "..", never through a
// symbolic link, and never holding a control byte (a line feed would split a
// line of the uninstall file in two).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drelm::setup {

// Longest name of an archive entry we accept, and longest path we write to or
// read from an uninstall file.
inline constexpr std::size_t kMaxEntryNameBytes = 1024;
inline constexpr std::size_t kMaxRecordedPathBytes = 4096;

// The entry name as a relative path with "/" separators, without "." parts
// and without a trailing "/"; nothing when it may not be used (`why`, when
// given, then says why). An empty result ("./") names the folder itself.
std::optional<std::string> SafeEntryName(std::string_view name, std::string* why = nullptr);

// Whether a symbolic link stored as `entry` (already a SafeEntryName) with
// the target `target` leads to a place inside the folder it is unpacked into.
bool LinkStaysInside(std::string_view entry, std::string_view target);

// Whether any folder between `root` and the entry `relative` (not the entry
// itself) is a symbolic link or something else than a folder. Folders that do
// not exist yet are fine.
bool PathCrossesLink(const std::string& root, std::string_view relative);

// The part of `path` below `root` (both absolute, `root` without a trailing
// "/"), checked with SafeEntryName; nothing when `path` does not lie below
// `root` or names `root` itself.
std::optional<std::string> RelativeBelow(std::string_view path, std::string_view root);

// The folder with a "/" at its end (an empty text stays empty): the form kept in
// the uninstall file and handed around as TargetDir.
std::string WithTrailingSlash(std::string folder);
// The folder without trailing "/" ("/" stays "/").
std::string WithoutTrailingSlash(std::string folder);

}  // namespace drelm::setup

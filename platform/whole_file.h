#pragma once
// Files that are read whole and written whole: the settings store, the
// desktop's list of recent files. Reading stops one byte past a limit, so a
// file that is too large is told apart without reading all of it. Writing
// is atomic: the text goes to a temporary file beside the old one (with the
// permissions asked for from the moment it exists, whatever the umask), is
// flushed to disk and renamed over the old file, so a failed write (a full
// disk, a kill) leaves the old file as it was. Plain functions; any thread.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace drelm::platform {

enum class TReadWhole { Read, Missing, TooLarge, Failed };

// The file's bytes into `text`; TooLarge when it holds more than `maxBytes`
// (`text` then holds the first maxBytes + 1). Anything but a regular file
// (a pipe, a device) is Failed without being read.
TReadWhole ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text);

// What to do when the file's folder is missing.
enum class TMissingFolder { Make, Fail };

// Replaces the file's contents by `text`; a missing folder is made (owner
// only) or fails the call. False when anything fails, with the system's
// reason in `error` when given; the old file is then untouched and the
// temporary file gone.
bool ReplaceWholeFile(const std::filesystem::path& file, std::string_view text, mode_t mode,
                      std::string* error = nullptr, TMissingFolder missing = TMissingFolder::Make);

}  // namespace drelm::platform

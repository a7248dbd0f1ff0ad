#pragma once
// Writes a whole file at once: the bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the old file, so a failure or
// a kill leaves the old file (or none) as it was, never a half-written one.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace drelm::setup {

// False when anything fails; `error` (when given) then takes the system's
// text. The temporary file is removed on failure. The folder must exist.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                         std::string* error = nullptr);

// Reads a whole regular file of at most `limit` bytes. False when it cannot be
// read, is not a regular file or is larger than the limit.
bool ReadSmallFile(const std::filesystem::path& file, std::size_t limit, std::string& bytes);

}  // namespace drelm::setup

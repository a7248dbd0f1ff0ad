#pragma once
// The setup's whole files (its description, the uninstall file, the lists of
// pending deletions): read with a bound and written atomically, through the
// platform's whole-file helpers.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace drelm::setup {

// False when anything fails; `error` (when given) then takes the system's
// text. The temporary file is removed on failure. The folder must exist: a
// missing one (a Windows folder that is not there) is a failure, not made.
inline bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                                std::string* error = nullptr) {
  return platform::ReplaceWholeFile(file, bytes, mode, error, platform::TMissingFolder::Fail);
}

// Reads a whole regular file of at most `limit` bytes. False when it cannot be
// read, is not a regular file or is larger than the limit.
inline bool ReadSmallFile(const std::filesystem::path& file, std::size_t limit, std::string& bytes) {
  return platform::ReadWholeFile(file, limit, bytes) == platform::TReadWhole::Read;
}

}  // namespace drelm::setup

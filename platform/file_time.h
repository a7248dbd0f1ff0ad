#pragma once
// A file's modification time in whole seconds since the Unix epoch. Any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace drelm::platform {

// Nothing when the file cannot be asked.
std::optional<std::int64_t> FileModTime(const std::string& path);
std::optional<std::int64_t> FileModTime(int handle);

// Sets the modification time (the access time stays); false on failure.
bool SetFileModTime(const std::string& path, std::int64_t unixSeconds);
bool SetFileModTime(int handle, std::int64_t unixSeconds);

}  // namespace drelm::platform

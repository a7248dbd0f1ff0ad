#pragma once
// Free space of the file system that holds a folder. Any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace drelm::platform {

// Bytes an unprivileged user may still write on the file system holding
// `folder` ("" means the current folder); nothing when it cannot be asked.
std::optional<std::uint64_t> FreeDiskBytes(const std::string& folder);

}  // namespace drelm::platform

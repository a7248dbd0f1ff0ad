#pragma once
// Passwords are never printed: a URL's password is shown as "*****".
// Pure functions; any thread.
#include <string>

namespace drelm::cli {

inline constexpr const char* kPasswordMask = "*****";

// The URL with the password of its user information (between the first ":"
// and the first "@" of the part before the path) replaced by "*****". Texts
// without a scheme, user information or password come back unchanged.
std::string MaskURLPassword(const std::string& url);

// "HOST:PORT:USER:PASSWORD" with the password replaced.
std::string MaskProxyPassword(const std::string& proxy);

}  // namespace drelm::cli

#pragma once
// Passwords never reach a log: a URL is logged with the password of its user
// information shown as "*****". The password is found where the URL parser
// takes it from (engine/url_data.h): after "ftp://" or "http:/" plus one
// character (either case), in the part before the first "/", between the
// first ":" and the first "@". Pure function; any thread.
#include <string>

namespace drelm::client {

inline constexpr const char* kPasswordMask = "*****";

// The URL with its password replaced by "*****"; a text without a password
// (or that is no ftp:// or http:// URL) comes back unchanged.
std::string MaskURLPassword(const std::string& url);

}  // namespace drelm::client

#pragma once
// Passwords are never printed: a URL's password is shown as "*****".
// Pure functions; any thread.
#include <string>

#include "client/url_password_mask.h"

namespace drelm::cli {

// URLs are masked where the URL parser finds their password.
using client::kPasswordMask;
using client::MaskURLPassword;

// "HOST:PORT:USER:PASSWORD" with the password replaced.
std::string MaskProxyPassword(const std::string& proxy);

}  // namespace drelm::cli

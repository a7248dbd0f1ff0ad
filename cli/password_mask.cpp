/*
 * Replaces all text after a proxy string's third colon with kPasswordMask; a string with fewer
 * than three colons comes back unchanged.
 */
#include "cli/password_mask.h"

namespace drelm::cli {

std::string MaskProxyPassword(const std::string& proxy) {
  std::size_t colon = std::string::npos;
  std::size_t position = 0;
  for (int field = 0; field < 3; ++field) {
    colon = proxy.find(':', position);
    if (colon == std::string::npos) return proxy;
    position = colon + 1;
  }
  return proxy.substr(0, colon + 1) + kPasswordMask;
}

}  // namespace drelm::cli

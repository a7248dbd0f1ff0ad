#include "cli/password_mask.h"

namespace drelm::cli {

std::string MaskURLPassword(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t start = scheme + 3;
  const std::size_t slash = url.find('/', start);
  const std::size_t authorityEnd = slash == std::string::npos ? url.size() : slash;
  const std::size_t at = url.find('@', start);
  if (at == std::string::npos || at >= authorityEnd) return url;
  const std::size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + kPasswordMask + url.substr(at);
}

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

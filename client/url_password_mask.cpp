#include "client/url_password_mask.h"

#include <cctype>
#include <string_view>

namespace drelm::client {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string MaskURLPassword(const std::string& url) {
  std::size_t start;
  if (StartsWithNoCase(url, "ftp://")) {
    start = 6;
  } else if (StartsWithNoCase(url, "http:/")) {
    start = 7;  // the parser takes the seventh character for the second slash
  } else {
    return url;
  }
  if (start >= url.size()) return url;
  const std::string_view rest = std::string_view(url).substr(start);
  const std::size_t at = rest.substr(0, rest.find('/')).find('@');
  if (at == std::string_view::npos) return url;
  const std::size_t colon = rest.substr(0, at).find(':');
  if (colon == std::string_view::npos) return url;
  return url.substr(0, start + colon + 1) + kPasswordMask + url.substr(start + at);
}

}  // namespace drelm::client

#include "engine/url_data.h"

#include <cstddef>
#include <optional>

#include "engine/command_text.h"
#include "engine/job_kinds.h"
#include "engine/text_tools.h"
#include "engine/tls_mode.h"

namespace drelm::engine {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits only, at most 65535; no sign, blanks or empty text.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;  // stops before any overflow
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

bool DecodeURL(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (text.size() - i < 3) return false;  // "%" or "%X" at the end
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(static_cast<unsigned char>(high * 16 + low)));
    i += 2;
  }
  text.swap(out);
  return true;
}

bool ParseURL(const std::string& text, TURLData& url) {
  url.Flags = 0;
  url.Username = kAnonymousUser;
  url.Password = kDefaultAnonymousPassword;
  url.Port = kDefaultFTPPort;
  url.ImplicitTls = false;

  const std::string& work = text;
  if (HoldsCommandBreak(work)) return false;
  std::size_t restStart = 0;
  bool decode = false;
  if (StartsWithUpper(work, "FTPS://")) {
    // FTP over TLS from the first byte, on its own default port.
    std::string whole = text;
    if (!DecodeURL(whole) || HoldsCommandBreak(whole)) return false;
    decode = true;
    restStart = 7;
    url.ImplicitTls = true;
    url.Port = kDefaultImplicitTlsPort;
  } else if (StartsWithUpper(work, "FTP://")) {
    // An ftp URL is percent-decoded, but part by part after it has been cut
    // at its delimiters: an encoded "@", ":" or "/" in a user name or
    // password (an e-mail address as user name, say) stays part of it.
    // Every part is decoded from the whole, so an encoded line break in
    // any of them shows in the decoded whole.
    std::string whole = text;
    if (!DecodeURL(whole) || HoldsCommandBreak(whole)) return false;
    decode = true;
    restStart = 6;
  } else if (StartsWithUpper(work, "HTTP:/")) {
    url.Flags = jfHTTP;
    url.Port = kDefaultHTTPPort;
    restStart = 7;  // the seventh character stands for the second slash
  } else {
    return false;
  }

  auto decoded = [decode](std::string_view part) {
    std::string out(part);
    if (decode) DecodeURL(out);  // cannot fail: the whole text decoded
    return out;
  };

  const std::string_view all(work);
  const std::string_view rawRest = restStart < all.size() ? all.substr(restStart) : std::string_view();

  // The user information is cut off before decoding, so that an encoded "@",
  // ":" or "/" stays inside the user name or password.
  std::string_view rawRemainder = rawRest;
  const std::size_t at = rawRest.substr(0, rawRest.find('/')).find('@');
  if (at != std::string_view::npos) {
    const std::string_view userInfo = rawRest.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    if (colon != std::string_view::npos) {
      url.Username = decoded(userInfo.substr(0, colon));
      url.Password = decoded(userInfo.substr(colon + 1));
    } else {
      url.Username = decoded(userInfo);
      url.Password.clear();
    }
    rawRemainder = rawRest.substr(at + 1);
  }

  // Host, port and path are decoded first and split afterwards.
  const std::string remainderText = decoded(rawRemainder);
  const std::string_view rest(remainderText);
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

  std::string_view host = authority;
  const std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::optional<std::uint16_t> port = ParsePort(authority.substr(colon + 1));
    if (!port) return false;
    url.Port = *port;
    host = authority.substr(0, colon);
  }

  const std::size_t lastSlash = path.rfind('/');
  if (lastSlash != std::string_view::npos) {
    url.RemoteDir = path.substr(0, lastSlash + 1);
    url.FileName = path.substr(lastSlash + 1);
  } else {
    url.RemoteDir.clear();
    url.FileName.clear();
  }

  url.Host = AsciiLowerCopy(host);
  return true;
}

}  // namespace drelm::engine

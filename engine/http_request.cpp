/*
 * Builds the text of HTTP/1.0 HEAD and GET requests and the proxy address they go to. Each line
 * goes through Line, which adds CR LF, and a final empty Line closes the head. The Host line and
 * the proxy's absolute URL both leave out the port only when it is 80.
 */
#include "engine/http_request.h"

#include "engine/ftp_strings.h"

namespace drelm::engine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint16_t kHttpPort = 80;

// The returned string is built by value, so callers can join lines with + in any order.
std::string Line(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  return line;
}

}  // namespace

std::optional<THttpTarget> ParseHttpProxy(std::string_view proxy) {
  if (proxy.empty()) return std::nullopt;
  const std::size_t colon = proxy.find(':');
  const std::string_view port =
      colon == std::string_view::npos ? std::string_view() : proxy.substr(colon + 1);
  std::uint32_t value = 0;
  bool valid = !port.empty();
  for (char c : port) {
    // The loop stops before another digit once value exceeds 6553. A value of 6553 or less becomes
    // at most 65539 with one more digit, so the sum stays small for the range check below, and any
    // longer number fails at its next digit.
    if (c < '0' || c > '9' || value > 6553) {
      valid = false;
      break;
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // Port 0 is refused, as is anything above 65535. The host part is not checked and may be empty:
  // "proxy:8080" gives host "proxy" and port 8080, while ":8080" gives an empty host.
  if (!valid || value == 0 || value > 65535)
    throw EConvertError("'" + std::string(port) + "' is not a valid integer value");
  return THttpTarget{std::string(proxy.substr(0, colon)), static_cast<std::uint16_t>(value)};
}

std::string HttpRequestURL(const THttpTarget& target, std::string_view path, bool throughProxy) {
  // Without a proxy, the server takes the bare path, and the host travels only in the Host line.
  if (!throughProxy) return std::string(path);
  std::string url = "http://" + target.Host;
  // Without its port the proxy would fetch from port 80 instead of the target's.
  if (target.Port != kHttpPort) url.append(":").append(std::to_string(target.Port));
  url += path;
  return url;
}

std::string HttpHostLine(const THttpTarget& target) {
  if (target.Port == kHttpPort) return "Host: " + target.Host;
  return "Host: " + target.Host + ":" + std::to_string(target.Port);
}

std::string HttpHeadRequest(std::string_view url, const THttpTarget& target) {
  return Line("HEAD " + std::string(url) + " HTTP/1.0") + Line("Accept: */*") + Line("User-Agent: DrelmFTP") +
         Line(HttpHostLine(target)) + Line("");
}

std::string HttpGetRequest(std::string_view url, const THttpTarget& target,
                           std::optional<std::int64_t> rangeFrom) {
  std::string request = Line("GET " + std::string(url) + " HTTP/1.0") + Line(HttpHostLine(target)) +
                        Line("Accept: */*") + Line("User-Agent: DrelmFTP");
  // The range is open-ended. "Range: bytes=1000-" asks for everything from byte 1000, counting
  // from zero, to the end of the file.
  if (rangeFrom) request += Line("Range: bytes=" + std::to_string(*rangeFrom) + "-");
  return request + Line("");
}

}  // namespace drelm::engine

#pragma once
// The HTTP/1.0 requests of a retrieval and the address they go to. Pure
// functions, any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drelm::engine {

// A host and port to connect to or to name in a request.
struct THttpTarget {
  std::string Host;
  std::uint16_t Port = 80;
};

// An HTTP proxy written "host:port"; nothing for an empty text. Throws
// EConvertError when the port is not a decimal number from 1 to 65535.
std::optional<THttpTarget> ParseHttpProxy(std::string_view proxy);

// What the request line names: the path itself, or through a proxy the
// absolute URL "http://" + host, ":" + port unless it is 80, and the path.
std::string HttpRequestURL(const THttpTarget& target, std::string_view path, bool throughProxy);

// "Host: host" for port 80, "Host: host:port" for any other.
std::string HttpHostLine(const THttpTarget& target);

// The probe: HEAD, Accept, User-Agent, Host, and the empty line; every line
// ended by CR LF.
std::string HttpHeadRequest(std::string_view url, const THttpTarget& target);

// The fetch: GET, Host, Accept, User-Agent, "Range: bytes=<from>-" when a
// range is asked for, and the empty line.
std::string HttpGetRequest(std::string_view url, const THttpTarget& target,
                           std::optional<std::int64_t> rangeFrom);

}  // namespace drelm::engine

#pragma once
// Where a web service of the client is reached: its host on port 80, either
// directly or through an HTTP proxy, and the request prefix that follows
// from that. Used by the worker threads of the FTP search and the version
// check; the functions run in the calling thread.
#include <optional>
#include <string>

#include "engine/http_request.h"
#include "transport/blocking_client_socket.h"

namespace drelm::online {

// Seconds every wait of the services' sockets may take.
inline constexpr int kServiceTimeoutSeconds = 60;

struct TServiceAddress {
  // The service's host name, named in the Host line and, through a proxy,
  // in the request target.
  std::string Host;
  // The port of the service itself; 80 for the real services.
  std::uint16_t Port = 80;
  // The HTTP proxy to connect to instead; nothing for a direct connection.
  std::optional<engine::THttpTarget> Proxy;
};

// "http://" + host (and ":" + port unless it is 80) when a proxy is used,
// else the empty text: what stands before the path of a request target.
std::string RequestPrefix(const TServiceAddress& address);

// "Host: " + host (":" + port unless it is 80).
std::string HostHeader(const TServiceAddress& address);

// Sets the socket's time-out and address (the proxy's when there is one)
// and opens the connection; socket failures throw ESocketException.
void OpenServiceConnection(transport::TBlockingClientSocket& socket, const TServiceAddress& address);

}  // namespace drelm::online

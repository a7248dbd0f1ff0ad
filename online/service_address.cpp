/*
 * Derives everything from one TServiceAddress: the Host line and, through a proxy, the request
 * prefix name the service itself, while OpenServiceConnection dials the proxy when one is set.
 */
#include "online/service_address.h"

namespace drelm::online {

namespace {

engine::THttpTarget ServiceTarget(const TServiceAddress& address) { return {address.Host, address.Port}; }

}  // namespace

std::string RequestPrefix(const TServiceAddress& address) {
  return engine::HttpRequestURL(ServiceTarget(address), "", address.Proxy.has_value());
}

std::string HostHeader(const TServiceAddress& address) {
  return engine::HttpHostLine(ServiceTarget(address));
}

void OpenServiceConnection(transport::TBlockingClientSocket& socket, const TServiceAddress& address) {
  // Bounds every blocking wait of the socket.
  socket.Timeout = kServiceTimeoutSeconds;
  socket.Host = address.Proxy ? address.Proxy->Host : address.Host;
  socket.Port = address.Proxy ? address.Proxy->Port : address.Port;
  socket.Open();
}

}  // namespace drelm::online

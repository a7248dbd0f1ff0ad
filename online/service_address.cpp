#include "online/service_address.h"

namespace drelm::online {

namespace {

std::string HostAndPort(const TServiceAddress& address) {
  return address.Port == 80 ? address.Host : address.Host + ":" + std::to_string(address.Port);
}

}  // namespace

std::string RequestPrefix(const TServiceAddress& address) {
  return address.Proxy ? "http://" + HostAndPort(address) : std::string();
}

std::string HostHeader(const TServiceAddress& address) { return "Host: " + HostAndPort(address); }

void OpenServiceConnection(transport::TBlockingClientSocket& socket, const TServiceAddress& address) {
  socket.Timeout = kServiceTimeoutSeconds;
  socket.Host = address.Proxy ? address.Proxy->Host : address.Host;
  socket.Port = address.Proxy ? address.Proxy->Port : address.Port;
  socket.Open();
}

}  // namespace drelm::online

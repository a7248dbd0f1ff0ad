#pragma once
// How a server is reached: directly, with passive data connections, or through
// an FTP proxy. A mode is in force only while the server info's UseProxy is set.
#include <cstdint>

namespace drelm::engine {

enum TProxyMode : std::uint8_t {
  pmNone = 0,
  pmPASV = 1,       // data connections in passive mode
  pmUSER = 2,       // log on through the proxy, target host in the user name
  pmUSERLogin = 3,  // log on to the proxy with its own account first, then as pmUSER
};

}  // namespace drelm::engine

#include "engine/server_info.h"

#include "engine/url_data.h"

namespace drelm::engine {

void TFTPServerInfo::AssignURL(const TURLData& url) {
  Hostname = url.Host;
  Address = url.Host;
  Port = url.Port;
  Username = url.Username;
  Password = url.Password;
}

}  // namespace drelm::engine

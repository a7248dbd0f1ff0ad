#include "engine/tls_texts.h"

namespace drelm::engine {

std::string TlsConnectionText(const std::string& version, const std::string& cipher) {
  return "TLS connection: " + version + ", cipher " + cipher;
}

std::string TlsDataConnectionText(bool resumed) {
  return resumed ? "TLS data connections resume the control connection's session"
                 : "TLS data connections do not resume the control connection's session";
}

}  // namespace drelm::engine

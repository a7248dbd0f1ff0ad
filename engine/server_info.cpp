/*
 * Holds one account's connection settings and fills them from a parsed URL. The two certificate
 * fingerprints are guarded by a mutex, so they can be swapped while workers read them.
 */
#include "engine/server_info.h"

#include "engine/command_text.h"
#include "engine/url_data.h"

namespace drelm::engine {

void TFTPServerInfo::AssignURL(const TURLData& url) {
  Hostname = url.Host;
  Address = url.Host;
  Port = url.Port;
  Username = url.Username;
  Password = url.Password;
  // Tls is only raised to implicit here; for any other URL it keeps its earlier value.
  if (url.ImplicitTls) Tls = tmImplicit;
}

TFTPServerInfo::TTlsTrust TFTPServerInfo::TlsTrust() const {
  const std::lock_guard lock(tlsTrustLock_);
  return {TlsTrustedFingerprint, TlsPinnedFingerprint};
}

void TFTPServerInfo::SetTlsTrust(std::string trusted, std::string pinned) {
  const std::lock_guard lock(tlsTrustLock_);
  TlsTrustedFingerprint = std::move(trusted);
  TlsPinnedFingerprint = std::move(pinned);
}

bool ServerInfoHoldsCommandBreak(const TFTPServerInfo& info) {
  return HoldsCommandBreak(info.Hostname) || HoldsCommandBreak(info.Username) ||
         HoldsCommandBreak(info.Password) || HoldsCommandBreak(info.ProxyServer);
}

}  // namespace drelm::engine

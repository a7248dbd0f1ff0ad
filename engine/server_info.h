#pragma once
// One server account with its session settings, shared by every job and
// worker that uses it. The engine controller owns these objects and frees one
// once both counters are 0; jobs and workers only count their references.
//
// The settings are written by the main thread before workers are started for
// the account and only read afterwards. The counters are changed by the main
// thread; they are atomic so that a worker or the status panel may read them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/proxy_mode.h"
#include "engine/tls_mode.h"

namespace drelm::engine {

struct TURLData;

class TFTPServerInfo {
 public:
  TFTPServerInfo() = default;
  TFTPServerInfo(const TFTPServerInfo&) = delete;
  TFTPServerInfo& operator=(const TFTPServerInfo&) = delete;

  std::atomic<std::int32_t> JobRefs{0};     // TFTPJob objects that refer to this one
  std::atomic<std::int32_t> ThreadRefs{0};  // workers started for this one
  std::string Address;                      // dotted IPv4 address, filled on the first successful connection
  std::string Hostname;                     // name or address to connect to
  std::string Username;
  std::string Password;  // plain text in memory
  std::uint16_t Port = 0;
  std::uint16_t ConRetries = 0;  // logon attempts before a worker gives up
  std::uint16_t MaxLogin = 0;    // most workers at once; 0 = no limit
  std::int32_t RetryDelay = 0;   // seconds between logon attempts
  std::int32_t Timeout = 0;      // seconds, for all sockets of a worker
  std::int32_t Idletimeout = 0;  // seconds an idle transfer worker waits; 0 = never ends
  TProxyMode Mode = pmNone;
  std::string ProxyServer;  // "host:port:user:password"
  bool UseProxy = false;    // whether Mode and ProxyServer are in force
  // FTP over TLS. Plain unless the account says otherwise, so that a server
  // info made without a choice behaves as it always did.
  TTlsMode Tls = tmPlain;
  std::string TlsCaFile;  // PEM file of authorities used instead of the system's store; empty: the store
  // A certificate the user trusts for this session although it cannot be
  // verified (transport::NormalizeFingerprint form); empty for none.
  std::string TlsTrustedFingerprint;
  // The certificate the user trusted for good for this host and port (the
  // trust store); another one is refused as changed. Empty for none.
  std::string TlsPinnedFingerprint;
  // The two fingerprints above may also change while workers run (the user
  // has just trusted a certificate): then only through SetTlsTrust, and
  // workers read them through TlsTrust. Both hold tlsTrustLock_.
  struct TTlsTrust {
    std::string Trusted;
    std::string Pinned;
  };
  TTlsTrust TlsTrust() const;
  void SetTlsTrust(std::string trusted, std::string pinned);

  // Takes host (into Hostname and Address), port, user and password of a URL,
  // and implicit TLS for an ftps:// one.
  void AssignURL(const TURLData& url);

 private:
  mutable std::mutex tlsTrustLock_;
};

// Whether a log-on field (host, user, password, proxy) holds CR, LF or NUL.
bool ServerInfoHoldsCommandBreak(const TFTPServerInfo& info);

}  // namespace drelm::engine

#pragma once
// What the desktop client trusts of servers' certificates that cannot be
// verified: certificates trusted once (for this run of the program, per host
// and port) and those trusted for good (the trust store file, through
// TTlsTrustStore). Before a session or a queue worker starts, the account
// takes both for its host and port; a certificate the user has just trusted
// reaches accounts whose workers already run through SetTlsTrust.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace drelm::engine {
class TFTPServerInfo;
class TDrelmControl;
}  // namespace drelm::engine

namespace drelm::client {

class TCertificateTrust {
 public:
  // `storeFile`: the trust store; empty keeps nothing for good.
  explicit TCertificateTrust(std::filesystem::path storeFile = {}) : storeFile_(std::move(storeFile)) {}

  const std::filesystem::path& StoreFile() const { return storeFile_; }

  // The certificate trusted once for the host and port; empty for none.
  std::string TrustedOnce(const std::string& host, std::uint16_t port) const;
  // The certificate kept for good for the host and port; empty for none or
  // when the store cannot be read.
  std::string TrustedAlways(const std::string& host, std::uint16_t port) const;

  // Trusts the certificate for the rest of this run.
  void TrustOnce(const std::string& host, std::uint16_t port, const std::string& fingerprint);
  // Keeps the certificate in the store (replacing one kept for the host and
  // port before); false with the reason in `error` when that fails.
  bool TrustAlways(const std::string& host, std::uint16_t port, const std::string& fingerprint,
                   std::string& error);

  // The account's fingerprints for its host and port, from both.
  void Apply(engine::TFTPServerInfo& info) const;
  // The same for the controller's next Connect: its properties, and the
  // account Connect will reuse when it knows one.
  void ApplyToConnect(engine::TDrelmControl& control) const;

 private:
  std::filesystem::path storeFile_;
  std::map<std::string, std::string> once_;  // "host:port" -> fingerprint
};

}  // namespace drelm::client
